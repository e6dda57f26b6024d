// Catalogue page walk and programme-list fill at 1,000 / 10,000 / 100,000 anchors.
//
// The pages come from the demo site (its catalogue page of N anchors,
// /_fault/huge?anchors=N) over loopback HTTP, as a category load fetches them.
// BM_WalkAndFill: the whole enumeration as a category load runs it: the walk
// in the page, the result back on this thread, the list filled.
// BM_FillFromWalkResult: only the part that runs on the window's thread (the
// result turned into programmes and the list view filled) - the time the
// window cannot answer during an enumeration.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTreeView>
#include <QWebEnginePage>
#include <QWebEngineScript>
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
    ProgrammeList list(&view);
    QObject context;
    for (auto _ : state) {
        bool filled = false;
        page->browser.walkAnchors(&context, [&](Anchors a) {
            std::vector<CatalogueEntry> entries;
            entries.reserve(a.size());
            for (Anchor& x : a) entries.push_back({std::move(x.text), std::move(x.href)});
            list.fill(std::move(entries));
            filled = true;
        });
        if (!waitUntil([&] { return filled; }, 300000)) {
            state.SkipWithError("walk did not answer");
            return;
        }
        if (list.rowCount() != anchors) {
            state.SkipWithError("wrong row count");
            return;
        }
    }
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
    ProgrammeList list(&view);
    for (auto _ : state) {
        Anchors a = WebBrowser::anchorsFromWalk(page->walkResult);
        std::vector<CatalogueEntry> entries;
        entries.reserve(a.size());
        for (Anchor& x : a) entries.push_back({std::move(x.text), std::move(x.href)});
        list.fill(std::move(entries));
        QCoreApplication::processEvents();  // the view's relayout after the reset
    }
    if (list.rowCount() != anchors) state.SkipWithError("wrong row count");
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
    QApplication app(argc, argv);
    prepareNumericLocale();
    const int status = bench::runBenchmarks(argc, argv);
    loadedPages().clear();
    return status;
}
