// Catalogue page walk and programme-list fill at 1,000 / 10,000 / 100,000 anchors.
//
// The pages come from the demo site (its catalogue page of N anchors,
// /_fault/huge?anchors=N) over loopback HTTP, as a category load fetches them.
// BM_WalkAndFill: the whole enumeration as a category load runs it: the walk
// in the page, the result read on a worker thread, the list filled (in steps
// for a long list) until its last row is in.
// BM_FillFromWalkResult: the fill alone, from the programmes to the last row.
// Both report `longest_ms`: the longest the window's thread was held by one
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
#include <map>
#include <memory>
#include <optional>
#include <algorithm>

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

LoadedPage* pageWith(int anchors) {
    auto& slot = loadedPages()[anchors];
    if (slot) return slot.get();
    if (!demoSite().isRunning()) return nullptr;
    slot = std::make_unique<LoadedPage>();
    // Shared with the callbacks, which may answer after a wait gave up.
    auto loaded = std::make_shared<bool>(false);
    auto walked = std::make_shared<std::optional<QString>>();
    const auto connection =
        QObject::connect(&slot->browser, &WebBrowser::loadFinished, [loaded] { *loaded = true; });
    slot->browser.navigate(demoSite().url(QStringLiteral("/_fault/huge?anchors=%1").arg(anchors)));
    const bool ok = waitUntil([&] { return *loaded; }, 300000);
    QObject::disconnect(connection);
    if (!ok) return nullptr;
    slot->browser.page()->runJavaScript(WebBrowser::anchorWalkScript(),
                                        QWebEngineScript::ApplicationWorld,
                                        [walked](const QVariant& v) { *walked = v.toString(); });
    if (!waitUntil([&] { return walked->has_value(); }, 300000)) return nullptr;
    slot->walkResult = **walked;
    return slot.get();
}

void BM_WalkAndFill(benchmark::State& state) {
    const int anchors = static_cast<int>(state.range(0));
    LoadedPage* page = pageWith(anchors);
    if (!page) {
        state.SkipWithError(("page did not load. " + demoSite().error()).toStdString().c_str());
        return;
    }
    QTreeView view;
    view.resize(122, 317);
    view.show();
    ProgrammeList list(&view);
    QObject context;
    double longest = 0;
    for (auto _ : state) {
        bool filled = false;
        const auto done = QObject::connect(&list, &ProgrammeList::filled, [&] { filled = true; });
        timingApp()->startTiming();
        page->browser.walkAnchors(&context, [&](Anchors a) {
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
            return;
        }
        if (list.rowCount() != anchors) {
            state.SkipWithError("wrong row count");
            return;
        }
    }
    state.counters["longest_ms"] = longest;
    state.SetItemsProcessed(state.iterations() * anchors);
}

void BM_FillFromWalkResult(benchmark::State& state) {
    const int anchors = static_cast<int>(state.range(0));
    LoadedPage* page = pageWith(anchors);
    if (!page) {
        state.SkipWithError(("page did not load. " + demoSite().error()).toStdString().c_str());
        return;
    }
    QTreeView view;
    view.resize(122, 317);
    view.show();
    ProgrammeList list(&view);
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
