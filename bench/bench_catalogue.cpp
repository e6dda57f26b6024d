// Catalogue page walk and programme-list fill at 1,000 / 10,000 / 100,000 anchors.
//
// BM_WalkAndFill: the whole enumeration as a category load runs it: the walk
// in the page, the result back on this thread, the list filled.
// BM_FillFromWalkResult: only the part that runs on the window's thread (the
// result turned into programmes and the list view filled) - the time the
// window cannot answer during an enumeration.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <functional>
#include <map>
#include <memory>

#include "catalogue/ProgrammeList.h"
#include "controls/browser/WebBrowser.h"
#include "platform/WebEngineEnvironment.h"

using namespace quorvi;

namespace {

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// One browser per anchor count, holding a generated catalogue page.
struct LoadedPage {
    WebBrowser browser;
    QString walkResult;
};

QTemporaryDir& pageDir() {
    static QTemporaryDir dir;
    return dir;
}

// Released before the application goes (pages must not outlive it).
std::map<int, std::unique_ptr<LoadedPage>>& loadedPages() {
    static std::map<int, std::unique_ptr<LoadedPage>> pages;
    return pages;
}

LoadedPage* pageWith(int anchors) {
    auto& slot = loadedPages()[anchors];
    if (slot) return slot.get();
    const QString path = pageDir().filePath(QStringLiteral("page%1.html").arg(anchors));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return nullptr;
    file.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>\n");
    for (int i = 1; i <= anchors; ++i)
        file.write(
            QStringLiteral("<a href=\"http://media.example/live/%1.flv\">频道 %1 高清</a><br>\n")
                .arg(i)
                .toUtf8());
    file.write("</body></html>\n");
    file.close();

    slot = std::make_unique<LoadedPage>();
    bool loaded = false;
    QObject::connect(&slot->browser, &WebBrowser::loadFinished, [&] { loaded = true; });
    slot->browser.navigate(QUrl::fromLocalFile(path).toString());
    if (!waitUntil([&] { return loaded; }, 300000)) return nullptr;
    bool done = false;
    slot->browser.page()->runJavaScript(WebBrowser::anchorWalkScript(),
                                        QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
                                            slot->walkResult = v.toString();
                                            done = true;
                                        });
    if (!waitUntil([&] { return done; }, 300000)) return nullptr;
    return slot.get();
}

void BM_WalkAndFill(benchmark::State& state) {
    const int anchors = static_cast<int>(state.range(0));
    LoadedPage* page = pageWith(anchors);
    if (!page) {
        state.SkipWithError("page did not load");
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
        state.SkipWithError("page did not load");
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
    prepareWebEngineEnvironment();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepareNumericLocale();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    loadedPages().clear();
    return 0;
}
