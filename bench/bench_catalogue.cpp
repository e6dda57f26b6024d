// Catalogue page walk and programme-list fill at 1,000 / 10,000 / 100,000 anchors.
//
// The pages come from the demo site (its catalogue page of N anchors,
// /_fault/huge?anchors=N) over loopback HTTP, as a category load fetches them.
// BM_WalkAndFill: the whole enumeration as a category load runs it: the walk
// in the page, the result read on a worker thread, the list filled (in steps
// for a long list) until its last row is in.
// BM_FillFromWalkResult: the fill alone, from the programmes to the last row.
// BM_FirstWalkAndFill: the same on a page loaded just before, as a category
// load's first walk finds it: the page has not been laid out yet, and the
// walk's reading of the anchors' rendered text lays it out. BM_WalkAndFill
// walks a page walked before, as the load's second walk does.
// All report `longest_ms`: the longest the window's thread was held by one
// event (the walk's answer, a step of the fill, the view's relayout) - the
// longest the window could not answer input.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeView>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "BenchSite.h"
#include "catalogue/ProgrammeList.h"
#include "controls/browser/WebBrowser.h"
#include "platform/WebEngineEnvironment.h"

using namespace quorvi;
using bench::demoSite;
using bench::waitUntil;

namespace {

// Times every event the window's thread handles (outermost only) while asked to.
class TimingApplication : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_++ > 0 || !timing_) {
            const bool r = QApplication::notify(receiver, event);
            --depth_;
            return r;
        }
        QElapsedTimer clock;
        clock.start();
        const bool r = QApplication::notify(receiver, event);
        --depth_;
        longestNs_ = std::max(longestNs_, clock.nsecsElapsed());
        return r;
    }
    void startTiming() {
        longestNs_ = 0;
        timing_ = true;
    }
    double stopTiming() {
        timing_ = false;
        return static_cast<double>(longestNs_) / 1e6;
    }

  private:
    int depth_ = 0;
    bool timing_ = false;
    qint64 longestNs_ = 0;
};

TimingApplication* timingApp() {
    return static_cast<TimingApplication*>(QCoreApplication::instance());
}

// One browser per anchor count, holding the loaded catalogue page.
struct LoadedPage {
    WebBrowser browser;
    QString walkResult;
};

// Released before the application goes (pages must not outlive it).
std::map<int, std::unique_ptr<LoadedPage>>& loadedPages() {
    static std::map<int, std::unique_ptr<LoadedPage>> pages;
    return pages;
}

// The catalogue page of `anchors` anchors, loaded into `browser` and not walked.
bool load(WebBrowser& browser, int anchors) {
    if (!demoSite().isRunning()) return false;
    // Shared with the callback, which may answer after the wait gave up.
    auto loaded = std::make_shared<bool>(false);
    const auto connection =
        QObject::connect(&browser, &WebBrowser::loadFinished, [loaded] { *loaded = true; });
    browser.navigate(demoSite().url(QStringLiteral("/_fault/huge?anchors=%1").arg(anchors)));
    const bool ok = waitUntil([&] { return *loaded; }, 300000);
    QObject::disconnect(connection);
    return ok;
}

LoadedPage* pageWith(int anchors) {
    auto& slot = loadedPages()[anchors];
    if (slot) return slot.get();
    slot = std::make_unique<LoadedPage>();
    if (!load(slot->browser, anchors)) return nullptr;
    auto walked = std::make_shared<std::optional<QString>>();
    slot->browser.page()->runJavaScript(WebBrowser::anchorWalkScript(),
                                        QWebEngineScript::ApplicationWorld,
                                        [walked](const QVariant& v) { *walked = v.toString(); });
    if (!waitUntil([&] { return walked->has_value(); }, 300000)) return nullptr;
    slot->walkResult = **walked;
    return slot.get();
}

void skipUnloaded(benchmark::State& state) {
    state.SkipWithError(("page did not load. " + demoSite().error()).toStdString().c_str());
}

// The list a category load fills, in a view of the programme list's size.
struct ShownList {
    QTreeView view;
    ProgrammeList list{&view};
    ShownList() {
        view.resize(122, 317);
        view.show();
    }
};

// One walk of `browser`'s page and the fill of `list` from it, as a category
// load runs them; false (the error given to `state`) when it fails.
bool walkAndFill(benchmark::State& state, WebBrowser& browser, ProgrammeList& list, int anchors,
                 double& longest) {
    QObject context;
    bool filled = false;
    const auto done = QObject::connect(&list, &ProgrammeList::filled, [&] { filled = true; });
    timingApp()->startTiming();
    browser.walkAnchors(&context, [&](Anchors a) {
        std::vector<CatalogueEntry> entries;
        entries.reserve(a.size());
        for (Anchor& x : a) entries.push_back({std::move(x.text), std::move(x.href)});
        list.fill(std::move(entries));
    });
    const bool ok = waitUntil([&] { return filled; }, 300000);
    longest = std::max(longest, timingApp()->stopTiming());
    QObject::disconnect(done);
    if (!ok) {
        state.SkipWithError("walk did not answer");
        return false;
    }
    if (list.rowCount() != anchors) {
        state.SkipWithError("wrong row count");
        return false;
    }
    return true;
}

void BM_WalkAndFill(benchmark::State& state) {
    const int anchors = static_cast<int>(state.range(0));
    LoadedPage* page = pageWith(anchors);
    if (!page) {
        skipUnloaded(state);
        return;
    }
    ShownList shown;
    double longest = 0;
    for (auto _ : state) {
        if (!walkAndFill(state, page->browser, shown.list, anchors, longest)) return;
    }
    state.counters["longest_ms"] = longest;
    state.SetItemsProcessed(state.iterations() * anchors);
}

void BM_FirstWalkAndFill(benchmark::State& state) {
    const int anchors = static_cast<int>(state.range(0));
    ShownList shown;
    double longest = 0;
    for (auto _ : state) {
        // A new page for each walk, loaded while the clock stands.
        auto browser = std::make_unique<WebBrowser>();
        if (!load(*browser, anchors)) {
            skipUnloaded(state);
            return;
        }
        QElapsedTimer clock;
        clock.start();
        if (!walkAndFill(state, *browser, shown.list, anchors, longest)) return;
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["longest_ms"] = longest;
    state.SetItemsProcessed(state.iterations() * anchors);
}

void BM_FillFromWalkResult(benchmark::State& state) {
    const int anchors = static_cast<int>(state.range(0));
    LoadedPage* page = pageWith(anchors);
    if (!page) {
        skipUnloaded(state);
        return;
    }
    ShownList shown;
    ProgrammeList& list = shown.list;
    const Anchors walked = WebBrowser::anchorsFromWalk(page->walkResult);
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<CatalogueEntry> entries;
        entries.reserve(walked.size());
        for (const Anchor& x : walked) entries.push_back({x.text, x.href});
        bool filled = false;
        const auto done = QObject::connect(&list, &ProgrammeList::filled, [&] { filled = true; });
        state.ResumeTiming();
        timingApp()->startTiming();
        // As the walk's answer does it: the fill starts from an event.
        QTimer::singleShot(0, &list, [&] { list.fill(std::move(entries)); });
        waitUntil([&] { return filled; }, 300000);
        QCoreApplication::processEvents();  // the view's relayout after the last step
        longest = std::max(longest, timingApp()->stopTiming());
        QObject::disconnect(done);
    }
    if (list.rowCount() != anchors) state.SkipWithError("wrong row count");
    state.counters["longest_ms"] = longest;
    state.SetItemsProcessed(state.iterations() * anchors);
}

BENCHMARK(BM_WalkAndFill)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstWalkAndFill)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillFromWalkResult)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The web engine's sandbox cannot run as root: asked off explicitly then.
    if (::geteuid() == 0) qputenv("QUORVI_NO_SANDBOX", "1");
    if (!prepareWebEngineEnvironment(argc, argv)) return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    prepareNumericLocale();
    const int status = bench::runBenchmarks(argc, argv);
    loadedPages().clear();
    return status;
}
