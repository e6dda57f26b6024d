// A channel list of 100,000 entries (about 15 MB, the demo site's
// /iptv/big.m3u?entries=N), from the downloaded bytes to the channels shown.
//
// BM_ChannelListParse: the parse (it runs off the window's thread).
// BM_ChannelListLines: the anchor, the same bytes decoded and cut into lines.
// BM_ChannelListShown: download end → channels shown, as the program does
// it: parse and conversion on a worker, then the fill on this thread; its
// counter window_ms is the longest stretch this thread was busy meanwhile.
// BM_ProviderAccountRead: a provider account's 20,000 live streams and
// 50,000 films (the demo panel's big-20000-50000) read from their answers;
// BM_ProviderAccountJson: the anchor, the same bytes parsed by QJsonDocument.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThreadPool>
#include <QTreeView>
#include <map>

#include "BenchSite.h"
#include "catalogue/ProgrammeList.h"
#include "platform/BackgroundWork.h"
#include "platform/WebEngineEnvironment.h"  // prepareNumericLocale
#include "sources/M3uParser.h"
#include "sources/PlaylistFetch.h"
#include "sources/ProviderApi.h"

using namespace quorvi;
using bench::demoSite;
using bench::waitUntil;

namespace {

const QByteArray& listBytes(int entries, QUrl* address) {
    static std::map<int, QByteArray> bodies;
    *address = QUrl(demoSite().url(QStringLiteral("/iptv/big.m3u?entries=%1").arg(entries)));
    auto& body = bodies[entries];
    if (body.isEmpty() && demoSite().isRunning()) body = fetchPlaylist(*address).body;
    return body;
}

void BM_ChannelListParse(benchmark::State& state) {
    QUrl address;
    const QByteArray& bytes = listBytes(static_cast<int>(state.range(0)), &address);
    if (bytes.isEmpty()) return state.SkipWithError("list not fetched");
    for (auto _ : state) {
        const Playlist p = parseM3u(bytes, address);
        if (static_cast<int64_t>(p.channels.size()) != state.range(0))
            return state.SkipWithError("wrong channel count");
    }
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ChannelListLines(benchmark::State& state) {
    QUrl address;
    const QByteArray& bytes = listBytes(static_cast<int>(state.range(0)), &address);
    if (bytes.isEmpty()) return state.SkipWithError("list not fetched");
    for (auto _ : state) {
        const QString text = decodePlaylistText(bytes);
        const QStringList lines = text.split(QLatin1Char('\n'));
        benchmark::DoNotOptimize(lines.size());
    }
}

void BM_ChannelListShown(benchmark::State& state) {
    QUrl address;
    const QByteArray& bytes = listBytes(static_cast<int>(state.range(0)), &address);
    if (bytes.isEmpty()) return state.SkipWithError("list not fetched");
    QTreeView view;
    view.resize(122, 317);
    view.show();
    ProgrammeList list(&view);
    QThreadPool pool;
    QObject context;
    qint64 longest = 0;
    for (auto _ : state) {
        const bench::StallMeter stall;
        bool shown = false;
        runInBackground(
            pool, &context,
            [&bytes, address] {
                const Playlist p = parseM3u(bytes, address);
                auto entries = std::make_shared<std::vector<CatalogueEntry>>();
                entries->reserve(p.channels.size());
                for (const Channel& c : p.channels) entries->push_back({c.name, c.link});
                return entries;
            },
            [&](const std::shared_ptr<std::vector<CatalogueEntry>>& entries) {
                list.fill(std::move(*entries));
                shown = true;
            });
        if (!waitUntil([&] { return shown; }, 300000)) return state.SkipWithError("not shown");
        QCoreApplication::processEvents();  // the view's relayout after the fill
        longest = std::max(longest, stall.longestMs());
    }
    state.counters["window_ms"] = static_cast<double>(longest);
}

// The big account's live streams and films, fetched once.
const std::pair<QByteArray, QByteArray>& accountAnswers() {
    static std::pair<QByteArray, QByteArray> answers;
    if (answers.first.isEmpty() && demoSite().isRunning()) {
        const ProviderAccount big{QUrl(demoSite().url({})), QStringLiteral("big-20000-50000"),
                                  QStringLiteral("demo-Pw7x")};
        answers.first =
            fetchPlaylist(playerApiAddress(big, QStringLiteral("get_live_streams"))).body;
        answers.second =
            fetchPlaylist(playerApiAddress(big, QStringLiteral("get_vod_streams"))).body;
    }
    return answers;
}

void BM_ProviderAccountRead(benchmark::State& state) {
    const auto& [live, films] = accountAnswers();
    if (live.isEmpty() || films.isEmpty()) return state.SkipWithError("account not fetched");
    for (auto _ : state) {
        const auto l = readLiveStreams(live);
        const auto f = readFilms(films);
        if (!l.value || l.value->size() != 20000 || !f.value || f.value->size() != 50000)
            return state.SkipWithError("wrong counts");
    }
    state.counters["MB"] = static_cast<double>(live.size() + films.size()) / 1e6;
}

void BM_ProviderAccountJson(benchmark::State& state) {
    const auto& [live, films] = accountAnswers();
    if (live.isEmpty() || films.isEmpty()) return state.SkipWithError("account not fetched");
    for (auto _ : state) {
        benchmark::DoNotOptimize(QJsonDocument::fromJson(live).array().size());
        benchmark::DoNotOptimize(QJsonDocument::fromJson(films).array().size());
    }
}

BENCHMARK(BM_ProviderAccountRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProviderAccountJson)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChannelListParse)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChannelListLines)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChannelListShown)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepareNumericLocale();
    return bench::runBenchmarks(argc, argv);
}
