// Programme guides of 100,000 / 1,000,000 / 5,000,000 programmes over 1,000
// channels (the demo site's /iptv/big-guide.xml.gz?programmes=N, gzip),
// downloaded once to a file; the user's lists hold half of the channels
// (ch1.big … ch500.big).
//
// BM_GuideImport: the import as the program runs it (a worker thread reading
// the file through the inflating stream into a fresh guide.db). Counters:
// stored programmes, rss_growth_MB (the process's peak resident memory
// during the import above what it held before), window_ms (the longest gap
// between ticks of a 1 ms timer on this thread meanwhile: how long the
// window could not answer).
// BM_GuideSearch: "搜索节目" over a store of N programmes over 1,000
// channels (titles of a few Chinese words, a sentence of description),
// written once through GuideStore as an import does: a two-character word
// found inside the longer title of a series (one programme in a thousand;
// ms per search, 200 results at most, the on air and coming ones first). Anchor: the same store
// asked with LIKE
// '%word%' on titles and descriptions (a full scan), in the same run.
// BM_GuideTvGrep: the anchor, xmltv's tv_grep (Debian package xmltv-util)
// filtering the same file (inflated by gzip into its input) to the same
// channels; rss_MB the peak resident memory of the largest of the two.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>

#include "BenchSite.h"
#include "guide/GuideDownload.h"
#include "guide/GuideImport.h"
#include "guide/GuideStore.h"
#include "platform/WebEngineEnvironment.h"  // prepareNumericLocale

using namespace quorvi;
using bench::demoSite;
using bench::waitUntil;

namespace {

constexpr int kWantedChannels = 500;

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}

// The guide of `programmes` programmes, downloaded once.
QString guideFile(int64_t programmes) {
    static std::map<int64_t, QString> files;
    QString& file = files[programmes];
    if (file.isEmpty() && demoSite().isRunning()) {
        const DownloadedGuide d = downloadGuide(
            QUrl(demoSite().url(
                QStringLiteral("/iptv/big-guide.xml.gz?programmes=%1").arg(programmes))),
            workDir().path(), kMaxGuideBytes);
        if (d.ok()) file = d.file;
    }
    return file;
}

std::vector<Channel> wanted() {
    std::vector<Channel> out;
    for (int i = 1; i <= kWantedChannels; ++i) {
        Channel c;
        c.name = QStringLiteral("频道%1").arg(i);
        c.tvgId = QStringLiteral("ch%1.big").arg(i);
        out.push_back(c);
    }
    return out;
}

// kB from /proc/self/status.
qint64 statusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ')[0].toLongLong();
    return 0;
}

void BM_GuideImport(benchmark::State& state) {
    const QString file = guideFile(state.range(0));
    if (file.isEmpty()) return state.SkipWithError("guide not downloaded");
    qint64 longest = 0, growth = 0;
    int stored = 0, run = 0;
    for (auto _ : state) {
        GuideImportRequest request;
        request.source = file;
        request.channels = wanted();
        request.databasePath =
            workDir().filePath(QStringLiteral("guide-%1-%2.db").arg(state.range(0)).arg(++run));
        // The peak is measured from here (writing 5 resets VmHWM).
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly)) clear.write("5");
        clear.close();
        const qint64 before = statusKb("VmRSS:");
        const bench::StallMeter stall;
        QFuture<GuideImportResult> done = importGuideInBackground(request);
        if (!waitUntil([&] { return done.isFinished(); }, 3600000))
            return state.SkipWithError("import hung");
        longest = std::max(longest, stall.longestMs());
        const GuideImportResult r = done.result();
        if (!r.complete) return state.SkipWithError(r.problem.toStdString().c_str());
        stored = r.stored;
        growth = std::max(growth, statusKb("VmHWM:") - before);
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(request.databasePath + QLatin1String(suffix));
    }
    state.counters["stored"] = stored;
    state.counters["rss_growth_MB"] = double(growth) / 1024.0;
    state.counters["window_ms"] = double(longest);
    state.counters["MB_gz"] = double(QFile(file).size()) / 1e6;
}

void BM_GuideTvGrep(benchmark::State& state) {
    const QString file = guideFile(state.range(0));
    if (file.isEmpty()) return state.SkipWithError("guide not downloaded");
    if (QStandardPaths::findExecutable(QStringLiteral("tv_grep")).isEmpty())
        return state.SkipWithError("tv_grep missing: install the Debian package xmltv-util");
    long rss = 0;
    const QByteArray path = file.toLocal8Bit();
    for (auto _ : state) {
        const pid_t pid = fork();
        if (pid == 0) {
            // Only what is safe between fork and exec in a threaded process.
            const int null = open("/dev/null", O_WRONLY);
            if (null < 0 || dup2(null, 1) < 0) _exit(126);
            // tv_grep reads plain XML: the guide is inflated into its input.
            execlp("sh", "sh", "-c",
                   "gzip -dc \"$0\" | tv_grep --channel-id-exp "
                   "'^ch([1-9]|[1-9][0-9]|[1-4][0-9][0-9]|500)\\.big$'",
                   path.constData(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            return state.SkipWithError("tv_grep failed");
        rss = std::max(rss, usage.ru_maxrss);
    }
    state.counters["rss_MB"] = double(rss) / 1024.0;
}

// A store of `programmes` programmes, written once.
QString searchStore(int64_t programmes) {
    static std::map<int64_t, QString> files;
    QString& file = files[programmes];
    if (!file.isEmpty()) return file;
    const QString path = workDir().filePath(QStringLiteral("search-%1.db").arg(programmes));
    GuideStore store(path);
    if (!store.isOpen() || store.beginImport(QStringLiteral("bench")) == 0) return {};
    static const char* kWords[] = {"新闻", "体育", "电影", "天气", "财经", "综艺", "少儿",
                                   "纪录", "音乐", "戏曲", "科技", "旅游", "美食", "动画"};
    const qint64 first = QDateTime::currentSecsSinceEpoch() / 1800 * 1800 - 3 * 86400;
    const int64_t perChannel = (programmes + 999) / 1000;
    for (int64_t i = 0; i < programmes; ++i) {
        const int64_t channel = i / perChannel, slot = i % perChannel;
        Programme p;
        p.channel = QStringLiteral("id:ch%1.big").arg(channel + 1);
        p.start = first + slot * 1800;
        p.stop = p.start + 1800;
        p.title =
            QStringLiteral("%1%2时间 第%3期")
                .arg(QString::fromUtf8(kWords[i % 14]), QString::fromUtf8(kWords[(i / 14) % 14]))
                .arg(slot + 1);
        p.description = QStringLiteral("本期节目为您带来%1方面的最新内容。")
                            .arg(QString::fromUtf8(kWords[(i / 196) % 14]));
        // One programme in a thousand is of the series searched for.
        if (i % 1000 == 7) p.title = QStringLiteral("今日法治在线 第%1期").arg(slot + 1);
        if (store.add(p) != GuideStore::Added::Stored) return {};
    }
    if (!store.finishImport(true)) return {};
    file = path;
    return file;
}

void BM_GuideSearch(benchmark::State& state) {
    const QString path = searchStore(state.range(0));
    if (path.isEmpty()) return state.SkipWithError("store not written");
    GuideStore store(path);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    size_t found = 0;
    for (auto _ : state) found = store.search(QStringLiteral("法治"), now).size();
    state.counters["found"] = double(found);
}

void BM_GuideSearchLike(benchmark::State& state) {
    const QString path = searchStore(state.range(0));
    if (path.isEmpty()) return state.SkipWithError("store not written");
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("like"));
    db.setDatabaseName(path);
    if (!db.open()) return state.SkipWithError("store not opened");
    size_t found = 0;
    for (auto _ : state) {
        QSqlQuery q(db);
        q.exec(
            QStringLiteral("SELECT start FROM programmes WHERE title LIKE '%法治%'"
                           " OR description LIKE '%法治%' ORDER BY start LIMIT 200"));
        found = 0;
        while (q.next()) ++found;
    }
    state.counters["found"] = double(found);
}

BENCHMARK(BM_GuideSearch)
    ->Arg(5000000)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_GuideSearchLike)
    ->Arg(5000000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_GuideImport)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(5000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Not on the 5,000,000-programme guide: tv_grep holds the whole file in
// memory (1.5 GB for 1,000,000 programmes, about 7.5 GB there).
BENCHMARK(BM_GuideTvGrep)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepareNumericLocale();
    return bench::runBenchmarks(argc, argv);
}
