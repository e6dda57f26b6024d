// Recording what a player plays, against the demo site's live channel and HD
// programme: the files read back with ffprobe (duration, streams, the
// source's own codecs: nothing encoded again), no second connection to the
// source, a new file after a seek, the disk-space stop, and a recording
// whose process was killed read back after the next start's recovery.

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

#include "controls/Component.h"
#include "controls/flash/FlashComponent.h"
#include "controls/flash/MpvFlvBackend.h"
#include "controls/mediaplayer/MediaPlayerControl.h"
#include "recording/RecordingFiles.h"
#include "recording/StreamRecorder.h"
#include "support/DemoSite.h"
#include "support/DemoSiteSuite.h"
#include "support/QuietPlayer.h"
#include "support/TestServices.h"

namespace quorvi {
namespace {

using test::DemoSite;
using test::waitUntil;

const QString kLive = QStringLiteral("/live/news.ts");
const QString kHd = QStringLiteral("/media/hd/news.flv");

// What ffprobe reads from a file or an address.
struct Probe {
    bool ok = false;
    QString error;
    double duration = 0;
    QStringList streams;  // "video:h264", "audio:aac", ...
};

// The time of the last packet of a file (a file cut off has no duration in
// its header; a player reads up to there).
double lastPacketSeconds(const QString& file) {
    // Asks ffprobe for each packet's pts_time as bare CSV values, one per line, and keeps the
    // largest value seen.
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                   QStringLiteral("packet=pts_time"), QStringLiteral("-of"),
                   QStringLiteral("csv=p=0"), file});
    // If ffprobe does not finish within 30 seconds the result is -1, which fails any check that
    // needs a positive time.
    if (!ffprobe.waitForFinished(30000)) return -1;
    double last = -1;
    // Lines that do not parse as numbers, such as the empty line after the last newline, are
    // skipped. Taking the maximum rather than the last line keeps the answer right when packets
    // are out of presentation order: pts 1.2, 0.9, 1.5 gives 1.5.
    for (const QByteArray& line : ffprobe.readAllStandardOutput().split('\n')) {
        bool ok = false;
        const double t = line.trimmed().toDouble(&ok);
        if (ok) last = std::max(last, t);
    }
    return last;
}

// The input may be a local file or a site URL. ffprobe's JSON output is read for the format's
// duration and for each stream as "codec_type:codec_name".
Probe probe(const QString& input) {
    Probe p;
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                   QStringLiteral("format=duration:stream=codec_type,codec_name"),
                   QStringLiteral("-of"), QStringLiteral("json"), input});
    // If ffprobe cannot be launched, the Probe comes back with ok false and this message.
    if (!ffprobe.waitForStarted(5000)) {
        p.error = "ffprobe did not start (Debian package ffmpeg)";
        return p;
    }
    // A hung ffprobe is killed and reaped before the error is returned.
    if (!ffprobe.waitForFinished(30000)) {
        ffprobe.kill();
        ffprobe.waitForFinished();
        p.error = "ffprobe did not finish";
        return p;
    }
    // Empty or invalid JSON yields an empty object. Duration then stays 0 and the stream list
    // stays empty, so ok ends up false below.
    const QJsonObject o = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
    p.duration = o.value(QStringLiteral("format"))
                     .toObject()
                     .value(QStringLiteral("duration"))
                     .toString()
                     .toDouble();
    for (const QJsonValue& s : o.value(QStringLiteral("streams")).toArray())
        p.streams << s.toObject().value(QStringLiteral("codec_type")).toString() + u':' +
                         s.toObject().value(QStringLiteral("codec_name")).toString();
    // Sorting makes two lists comparable with EXPECT_EQ whatever order ffprobe reports streams in:
    // video then audio, or audio then video, both give {"audio:…","video:…"}.
    p.streams.sort();
    p.ok = ffprobe.exitCode() == 0 && !p.streams.isEmpty();
    // Standard error is read only on failure, so a successful probe carries no error text.
    if (!p.ok) p.error = QString::fromUtf8(ffprobe.readAllStandardError());
    return p;
}

// Counts access-log lines that begin with "GET " plus the path. Because this is a prefix match,
// requests for that path with a query string count too. The tests compare a count taken before
// recording with one taken after, to show the recorder opened no connection of its own.
int requestsFor(const DemoSite& site, const QString& path) {
    int n = 0;
    for (const QString& line : site.accessLog())
        if (line.startsWith(QStringLiteral("GET ") + path)) ++n;
    return n;
}

// Calls the surface's invokable mediumLoaded by name on the calling thread. If the call cannot be
// made, the result stays false.
bool loaded(QObject* surface) {
    bool is = false;
    QMetaObject::invokeMethod(surface, "mediumLoaded", Qt::DirectConnection,
                              Q_RETURN_ARG(bool, is));
    return is;
}

// Only the folder is set; every other Options field keeps its default. Tests override freeSpace or
// lostLimitMs where they need to.
StreamRecorder::Options optionsFor(const QString& folder) {
    StreamRecorder::Options o;
    o.folder = folder;
    return o;
}

class StreamRecording : public test::DemoSiteSuite {
  protected:
    // Returning on a fatal failure in the base set-up keeps the check below from running on a
    // half-built fixture. Every recorder in the suite writes into folder_, so it must exist.
    void SetUp() override {
        test::DemoSiteSuite::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(folder_.isValid());
    }
    // A media player in a host, playing `path` of the site.
    QObject* playInMediaPlayer(const QString& path) {
        // Each call builds a fresh host. The player and its surface stay alive for as long as the
        // fixture holds host_ and instance_.
        host_ = std::make_unique<QWidget>();
        host_->resize(320, 240);
        instance_ = createMediaPlayer(host_.get(), test::testPlayerOptions());
        auto* control = qobject_cast<MediaPlayerControl*>(instance_.widget);
        control->setUrl(site_->url(path));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(waitUntil([&] { return control->playState() == 3; }, 15000));
        return recordableSurface(host_.get());
    }
    // The FLV engine's stage (its player surface), playing `path` of the site.
    QObject* playInFlvStage(const QString& path) {
        test::testPlayerOptions();
        host_ = std::make_unique<QWidget>();
        host_->resize(320, 240);
        // stage_ keeps the FLV backend alive for the rest of the test, so the tests can later seek
        // through it.
        stage_ = makeMpvFlvStage(host_.get());
        stage_.backend->open(site_->url(path));
        QObject* surface = recordableSurface(host_.get());
        // The surface may be null, so it is checked before asking whether the medium has loaded.
        EXPECT_TRUE(waitUntil([&] { return surface && loaded(surface); }, 15000));
        return surface;
    }

    QTemporaryDir folder_;
    // Fields are destroyed in reverse order: stage_ and instance_ go before host_, the widget they
    // were created in.
    std::unique_ptr<QWidget> host_;
    ComponentInstance instance_;
    FlvStage stage_;
};

TEST_F(StreamRecording, LiveChannelFiveSecondsAreItsOwnStreamsWithoutASecondConnection) {
    // The source is probed straight from the site. That is a request of its own, made before the
    // baseline count is taken below.
    const Probe source = probe(site_->url(kLive));
    ASSERT_TRUE(source.ok) << source.error.toStdString();
    QObject* surface = playInMediaPlayer(kLive);
    ASSERT_TRUE(surface);
    // The baseline is taken after playback has started. The equality at the end therefore shows
    // that recording added no GET for the channel.
    const int connections = requestsFor(*site_, kLive);

    StreamRecorder recorder(optionsFor(folder_.path()));
    QSignalSpy ticks(&recorder, &StreamRecorder::ticked);
    // The title contains a slash. The name checked below has an underscore in its place, followed
    // by a space, so a path separator in the title does not reach the file name.
    ASSERT_TRUE(recorder.start(surface, QStringLiteral("新闻/直播")))
        << recorder.error().toStdString();
    EXPECT_TRUE(recorder.ticker().isActive());
    // While recording, the current file carries the part suffix. After stop, the name must lose it
    // and no part file may remain in the folder.
    EXPECT_TRUE(recorder.currentFile().endsWith(QStringLiteral(".part.mkv")));
    ASSERT_TRUE(waitUntil([&] { return recorder.elapsedSeconds() >= 5; }, 15000));
    recorder.stop();
    EXPECT_FALSE(recorder.ticker().isActive());
    // At least five ticked signals over at least five elapsed seconds: about one per second or
    // more.
    EXPECT_GE(ticks.count(), 5);

    ASSERT_TRUE(waitUntil([&] { return recorder.files().size() == 1; }, 5000));
    const QString file = recorder.files().front();
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("新闻_直播 ")));
    EXPECT_TRUE(file.endsWith(QStringLiteral(".mkv")) && !file.endsWith(kPartSuffix));
    // The player closes the file on its own thread: read it once it is whole.
    Probe recorded;
    // Probing is repeated until the duration is positive, since the file is only whole once the
    // player's thread has closed it.
    ASSERT_TRUE(waitUntil(
        [&] {
            recorded = probe(file);
            return recorded.ok && recorded.duration > 0;
        },
        10000))
        << recorded.error.toStdString();
    // The bounds 3.5–8 leave slack around the five-second stop.
    EXPECT_GT(recorded.duration, 3.5);
    EXPECT_LT(recorded.duration, 8.0);
    EXPECT_EQ(recorded.streams, source.streams);
    EXPECT_EQ(requestsFor(*site_, kLive), connections);
    EXPECT_TRUE(QDir(folder_.path()).entryList({QStringLiteral("*.part.mkv")}).isEmpty());
}

TEST_F(StreamRecording, HdProgrammeFiveSecondsThenANewFileAfterASeek) {
    const Probe source = probe(site_->url(kHd));
    ASSERT_TRUE(source.ok) << source.error.toStdString();
    QObject* surface = playInFlvStage(kHd);
    ASSERT_TRUE(surface);
    // The programme is fetched whole in a moment over loopback: what plays
    // from now on comes from the player's cache.
    waitUntil([] { return false; }, 1000);
    // The baseline is taken after the programme has been fetched, so reading from the cache adds
    // no request.
    const int connections = requestsFor(*site_, kHd);
    StreamRecorder recorder(optionsFor(folder_.path()));
    ASSERT_TRUE(recorder.start(surface, QStringLiteral("高清新闻")))
        << recorder.error().toStdString();
    const QString first = recorder.currentFile();
    ASSERT_TRUE(waitUntil([&] { return recorder.elapsedSeconds() >= 5; }, 15000));
    // Seeking makes the recorder close the first file and begin another, which the next wait
    // detects by the changed name.
    stage_.backend->seek(13);
    ASSERT_TRUE(waitUntil([&] { return recorder.currentFile() != first; }, 5000));
    EXPECT_TRUE(recorder.isRecording());
    ASSERT_FALSE(recorder.currentFile().isEmpty());
    // The seek came at about 5 elapsed seconds, and the second file's duration must stay under 5.
    // Waiting until 7 therefore shows elapsedSeconds counts the whole recording, leaving the
    // second file about 2 seconds long.
    ASSERT_TRUE(waitUntil([&] { return recorder.elapsedSeconds() >= 7; }, 15000));
    recorder.stop();

    // Files are listed in the order they were begun, so durations[0] belongs to the file before
    // the seek.
    ASSERT_TRUE(waitUntil([&] { return recorder.files().size() == 2; }, 5000));
    // A file of its own (" (2)" when both began in the same minute; the
    // naming itself is checked with the recording files).
    EXPECT_NE(recorder.files()[1], recorder.files()[0]);
    EXPECT_FALSE(recorder.files()[1].endsWith(QStringLiteral(".part.mkv")));
    std::vector<double> durations;
    for (const QString& file : recorder.files()) {
        Probe recorded;
        EXPECT_TRUE(waitUntil(
            [&] {
                recorded = probe(file);
                return recorded.ok && recorded.duration > 0;
            },
            10000))
            << file.toStdString() << ' ' << recorded.error.toStdString();
        EXPECT_EQ(recorded.streams, source.streams) << file.toStdString();
        durations.push_back(recorded.duration);
    }
    EXPECT_GT(durations[0], 3.5);
    EXPECT_LT(durations[0], 8.0);
    EXPECT_GT(durations[1], 0.5);
    EXPECT_LT(durations[1], 5.0);
    EXPECT_EQ(requestsFor(*site_, kHd), connections);
}

TEST_F(StreamRecording, StopsWhenTheDiskRunsLowAndKeepsTheFile) {
    QObject* surface = playInMediaPlayer(kLive);
    ASSERT_TRUE(surface);
    // free is captured by reference, so changing it later changes what the recorder reads on its
    // next tick. 600 MiB and 499 MiB lie on either side of 500 MiB.
    qint64 free = qint64(600) * 1024 * 1024;
    StreamRecorder::Options options = optionsFor(folder_.path());
    options.freeSpace = [&free](const QString&) { return free; };
    StreamRecorder recorder(options);
    QSignalSpy stopped(&recorder, &StreamRecorder::stopped);
    ASSERT_TRUE(recorder.start(surface, QStringLiteral("直播")));
    ASSERT_TRUE(waitUntil([&] { return recorder.elapsedSeconds() >= 2; }, 10000));
    // Calling tick directly makes the space check happen at a known moment instead of on the
    // timer.
    recorder.tick();
    EXPECT_TRUE(recorder.isRecording());
    free = qint64(499) * 1024 * 1024;
    recorder.tick();
    EXPECT_FALSE(recorder.isRecording());
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_EQ(stopped.at(0).at(0).toString(), QStringLiteral("磁盘空间不足500MB，录制已停止。"));
    ASSERT_TRUE(waitUntil([&] { return recorder.files().size() == 1; }, 5000));
    // Stopping for low space keeps the file, and it must hold data.
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(recorder.files().front()).size() > 0; }, 5000));
    // Too little space from the start: nothing begins.
    EXPECT_FALSE(recorder.start(surface, QStringLiteral("直播")));
    EXPECT_EQ(recorder.error(), QStringLiteral("磁盘空间不足500MB，无法录制。"));
    EXPECT_FALSE(recorder.ticker().isActive());
}

TEST_F(StreamRecording, NothingPlayingNothingRecorded) {
    QWidget host;
    // The player has no URL, so its surface has nothing to record. A null surface is refused as
    // well, and the folder stays empty.
    ComponentInstance idle = createMediaPlayer(&host, test::testPlayerOptions());
    StreamRecorder recorder(optionsFor(folder_.path()));
    EXPECT_FALSE(recorder.start(recordableSurface(&host), QStringLiteral("x")));
    EXPECT_FALSE(recorder.start(nullptr, QStringLiteral("x")));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_TRUE(QDir(folder_.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(StreamRecording, TheProgrammesEndEndsTheRecording) {
    QObject* surface = playInFlvStage(kHd);
    ASSERT_TRUE(surface);
    // Seeking near the programme's end leaves only a few seconds to record. The stop that follows
    // carries an empty message, unlike the disk and lost-signal stops.
    stage_.backend->seek(16);
    waitUntil([] { return false; }, 1000);
    StreamRecorder recorder(optionsFor(folder_.path()));
    QSignalSpy stopped(&recorder, &StreamRecorder::stopped);
    ASSERT_TRUE(recorder.start(surface, QStringLiteral("高清新闻")));
    ASSERT_TRUE(waitUntil([&] { return !recorder.isRecording(); }, 10000));
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_TRUE(stopped.at(0).at(0).toString().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return recorder.files().size() == 1; }, 5000));
    const Probe recorded = probe(recorder.files().front());
    EXPECT_TRUE(recorded.ok) << recorded.error.toStdString();
    EXPECT_GT(recorded.duration, 1.0);
    EXPECT_LT(recorded.duration, 5.0);
}

// A live stream that stops (the demo archive sends as much as was asked for,
// then closes) is a broken-off stream: the recording goes on in a new file
// when the player opens the channel again (its next source), and ends with a
// notice when nothing is opened in time, instead of counting on.
TEST_F(StreamRecording, ALiveStreamThatStopsGoesOnInTheNextLoadOrEndsWithANotice) {
    // The start is 10:00 yesterday, so every archive range lies in the past. archived(0) asks for
    // 100000–100006 of that day and archived(6) for 100006–100012.
    const QDateTime start(QDate::currentDate().addDays(-1), QTime(10, 0));
    const auto archived = [&](int from) {
        const auto text = [](const QDateTime& t) {
            return t.toString(QStringLiteral("yyyyMMddHHmmss"));
        };
        return QStringLiteral("/iptv/archive/news.ts?playseek=") + text(start.addSecs(from)) +
               QLatin1Char('-') + text(start.addSecs(from + 6));
    };
    QObject* surface = playInMediaPlayer(archived(0));
    ASSERT_TRUE(surface);
    StreamRecorder::Options options = optionsFor(folder_.path());
    // After a break, the recorder waits this long for the player to load something before it stops
    // with a notice.
    options.lostLimitMs = 3000;
    StreamRecorder recorder(options);
    QSignalSpy stopped(&recorder, &StreamRecorder::stopped);
    QSignalSpy breaks(surface, SIGNAL(streamRecordBroken(int)));
    ASSERT_TRUE(recorder.start(surface, QStringLiteral("回看新闻")));
    // An empty current file while isRecording stays true means the first part was closed at the
    // break and the recorder is waiting.
    ASSERT_TRUE(waitUntil([&] { return recorder.currentFile().isEmpty(); }, 15000));
    // Broken off (4), not ended.
    ASSERT_EQ(breaks.size(), 1);
    EXPECT_EQ(breaks.at(0).at(0).toInt(), 4);
    EXPECT_TRUE(recorder.isRecording());

    auto* control = qobject_cast<MediaPlayerControl*>(instance_.widget);
    // Loading the next six seconds resumes into a new file. When that stream stops too and nothing
    // is loaded within 3 seconds, the recording ends.
    control->setUrl(site_->url(archived(6)));
    ASSERT_TRUE(waitUntil([&] { return !recorder.currentFile().isEmpty(); }, 5000));
    ASSERT_TRUE(waitUntil([&] { return !recorder.isRecording(); }, 20000));
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_EQ(stopped.at(0).at(0).toString(), "直播信号中断，录制已停止。");
    EXPECT_FALSE(recorder.ticker().isActive());
    // Both parts finished under their own names.
    ASSERT_TRUE(waitUntil([&] { return recorder.files().size() == 2; }, 5000))
        << QDir(folder_.path()).entryList(QDir::Files).join(' ').toStdString();
    for (const QString& file : recorder.files()) {
        const Probe recorded = probe(file);
        EXPECT_TRUE(recorded.ok) << recorded.error.toStdString();
        EXPECT_GT(recorded.duration, 1.0) << file.toStdString();
    }
}

// The child of the crash test: records the live channel until it is killed.
TEST(RecordingChild, RecordsUntilKilled) {
    const QString url = qEnvironmentVariable("QUORVI_RECORD_CHILD_URL");
    // With the variable unset, as in a normal run of the suite, this test returns at once and
    // passes.
    if (url.isEmpty()) return;  // only when started by the crash test
    QWidget host;
    ComponentInstance player = createMediaPlayer(&host, test::testPlayerOptions());
    auto* control = qobject_cast<MediaPlayerControl*>(player.widget);
    control->setUrl(url);
    ASSERT_TRUE(waitUntil([&] { return control->playState() == 3; }, 15000));
    StreamRecorder recorder(optionsFor(qEnvironmentVariable("QUORVI_RECORD_CHILD_FOLDER")));
    ASSERT_TRUE(recorder.start(recordableSurface(&host), QStringLiteral("直播")));
    // This pause keeps the child recording until the parent kills it.
    waitUntil([] { return false; }, 60000);
}

TEST_F(StreamRecording, AKilledRecordingPlaysAndIsNamedAtTheNextStart) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVI_RECORD_CHILD_URL"), site_->url(kLive));
    env.insert(QStringLiteral("QUORVI_RECORD_CHILD_FOLDER"), folder_.path());
    child.setProcessEnvironment(env);
    // Runs this same test binary, filtered to the child test only. The environment set above hands
    // it the URL and the folder.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=RecordingChild.RecordsUntilKilled")});
    ASSERT_TRUE(child.waitForStarted());
    const QDir dir(folder_.path());
    // Returns 0 unless exactly one part file exists.
    const auto partSize = [&] {
        const QFileInfoList parts = dir.entryInfoList({QStringLiteral("*.part.mkv")}, QDir::Files);
        return parts.size() == 1 ? parts.front().size() : qint64(0);
    };
    // Seconds of the channel written (it runs at some 30 KB/s).
    ASSERT_TRUE(waitUntil([&] { return partSize() > 64 * 1024; }, 30000))
        << child.readAllStandardOutput().toStdString();
    ::kill(pid_t(child.processId()), SIGKILL);
    // After SIGKILL, QProcess reports a crash exit.
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // Recovery turns the leftover part file into a finished one and returns the new names. No part
    // file may remain afterwards.
    const QStringList recovered = recoverPartFiles(folder_.path());
    ASSERT_EQ(recovered.size(), 1);
    EXPECT_TRUE(recovered.front().endsWith(QStringLiteral(".mkv")));
    EXPECT_TRUE(dir.entryList({QStringLiteral("*.part.mkv")}, QDir::Files).isEmpty());
    const Probe recorded = probe(recovered.front());
    ASSERT_TRUE(recorded.ok) << recorded.error.toStdString();
    // The recovered file must carry the same streams as the live channel.
    EXPECT_EQ(recorded.streams, probe(site_->url(kLive)).streams);
    // It plays up to its last written packet, seconds into the recording.
    EXPECT_GT(lastPacketSeconds(recovered.front()), 1.0);
}

}  // namespace
}  // namespace quorvi
