// Media of the generated site as players take it: FLV pseudo-streaming from
// a keyframe ("?start=SECONDS", checked with ffprobe) and a live channel that
// libmpv plays on without end.

#include <gtest/gtest.h>
#include <mpv/client.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "Fetch.h"
#include "support/DemoSiteSuite.h"
#include "support/TestServices.h"

namespace quorvi::test {
namespace {

using MediaStreamingTest = DemoSiteSuite;

// One ffprobe CSV line: whether the frame is video, whether it is a keyframe, and its presentation
// time in seconds.
struct Frame {
    bool video;
    bool key;
    double time;
};

// The first frames of an FLV body, as ffprobe decodes them.
QList<Frame> probeFrames(const QByteArray& flv, int count) {
    // The temporary file lives only as long as this directory, which is removed when the function
    // returns.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("part.flv"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(flv);
    f.close();
    QProcess probe;
    // "%+#N" makes ffprobe read only the first `count` packets. "csv=p=0" leaves each line as
    // media_type,key_frame,pts_time.
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-read_intervals", "%+#" + QString::number(count), "-show_entries",
                 "frame=media_type,key_frame,pts_time", "-of", "csv=p=0", file});
    // A failed start, a run past 30 s or a nonzero exit all give an empty list, and the caller
    // asserts on that.
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) return {};
    QList<Frame> frames;
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(',');
        // Skips blank lines and any line with fewer than three fields.
        if (parts.size() < 3) continue;
        frames.append({parts[0] == "video", parts[1] == "1", parts[2].toDouble()});
    }
    return frames;
}

// Each case bounds the time of the first video frame. For example, start=5 must begin at a
// keyframe between 4.0 and 5.05 s, and 999 lies past the end and yields the last keyframe, between
// 18 and 20 s.
TEST_F(MediaStreamingTest, FlvStartServesAValidFileFromTheKeyframeBeforeTheTime) {
    const Fetched whole = fetch(site_->url("/media/hd/news.flv"));
    ASSERT_EQ(whole.status, 200);
    ASSERT_TRUE(whole.body.startsWith("FLV"));
    const struct {
        const char* start;
        double low;
        double high;
    } cases[] = {{"0", 0.0, 0.2},
                 {"5", 4.0, 5.05},
                 {"7.5", 6.5, 7.55},
                 {"12.25", 11.2, 12.3},
                 {"999", 18.0, 20.0}};  // past the end: the last keyframe
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        const Fetched part =
            fetch(site_->url(QStringLiteral("/media/hd/news.flv?start=") + c.start));
        ASSERT_EQ(part.status, 200);
        EXPECT_EQ(part.header("content-type"), "video/x-flv");
        // The FLV signature followed by version byte 1, so each part is a file of its own.
        EXPECT_TRUE(part.body.startsWith(QByteArray("FLV\x01", 4)));
        // A part may be up to 200 bytes longer than the whole file, to allow for what is put
        // before the cut body.
        EXPECT_LE(part.body.size(), whole.body.size() + 200);
        const QList<Frame> frames = probeFrames(part.body, 12);
        ASSERT_FALSE(frames.isEmpty());
        const auto firstVideo =
            std::find_if(frames.begin(), frames.end(), [](const Frame& f) { return f.video; });
        ASSERT_NE(firstVideo, frames.end());
        EXPECT_TRUE(firstVideo->key);
        EXPECT_GE(firstVideo->time, c.low);
        EXPECT_LE(firstVideo->time, c.high);
    }
    // The tail of the whole file is the tail of a served part: nothing re-encoded.
    const Fetched part = fetch(site_->url("/media/hd/news.flv?start=10"));
    // The last 4096 bytes must match exactly.
    EXPECT_TRUE(whole.body.endsWith(part.body.right(4096)));
}

TEST_F(MediaStreamingTest, FlvStartRefusesWhatIsNotATime) {
    // Negative values, exponents, "nan", an empty value and a second dot are all refused with 400.
    for (const char* bad : {"abc", "-3", "1e3", "", "1.2.3", "nan"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(fetch(site_->url(QStringLiteral("/media/hd/news.flv?start=") + bad)).status, 400);
    }
    // Ranges still apply to the whole file.
    const Fetched head = fetch(site_->url("/media/hd/news.flv"), {"Range: bytes=0-2"});
    EXPECT_EQ(head.status, 206);
    EXPECT_EQ(head.body, "FLV");
}

TEST_F(MediaStreamingTest, LiveChannelKeepsPlayingInLibmpv) {
    // Null video and audio outputs, no ytdl hook and no terminal output, so libmpv plays without a
    // display or sound device.
    mpv_handle* mpv = mpv_create();
    ASSERT_NE(mpv, nullptr);
    mpv_set_option_string(mpv, "vo", "null");
    mpv_set_option_string(mpv, "ao", "null");
    mpv_set_option_string(mpv, "ytdl", "no");
    mpv_set_option_string(mpv, "terminal", "no");
    ASSERT_EQ(mpv_initialize(mpv), 0);
    // Reports playback-time changes as doubles, with reply id 1.
    mpv_observe_property(mpv, 1, "playback-time", MPV_FORMAT_DOUBLE);
    const QByteArray url = site_->url("/live/news.ts").toUtf8();
    const char* cmd[] = {"loadfile", url.constData(), nullptr};
    ASSERT_EQ(mpv_command(mpv, cmd), 0);

    // Playing time counts the picture's own clock: 10 s of it span more than
    // one pass of the looped clip. Bounded by a generous wall-clock limit.
    double played = 0;
    // Play time is measured from the first reported time, not from zero, so a stream that starts
    // late still counts only what was actually played.
    double firstTime = -1;
    bool ended = false;
    QElapsedTimer clock;
    clock.start();
    // Stops after 10 s played, at the end of the file, or after 40 s of wall clock. A 0.5 s wait
    // returns an empty event, so the clock is checked again even when mpv is silent.
    while (played < 10.0 && !ended && clock.elapsed() < 40000) {
        mpv_event* e = mpv_wait_event(mpv, 0.5);
        if (e->event_id == MPV_EVENT_END_FILE) ended = true;
        if (e->event_id == MPV_EVENT_PROPERTY_CHANGE) {
            auto* p = static_cast<mpv_event_property*>(e->data);
            if (p->format == MPV_FORMAT_DOUBLE) {
                const double t = *static_cast<double*>(p->data);
                if (firstTime < 0) firstTime = t;
                played = t - firstTime;
            }
        }
    }
    // The handle is freed before the checks, which do not return early.
    mpv_terminate_destroy(mpv);
    EXPECT_FALSE(ended);
    EXPECT_GE(played, 10.0);
    // The site's log must show the channel request.
    EXPECT_TRUE(site_->waitForLog(QStringLiteral("/live/news.ts"), 1000));
}

// Counts access-log lines that hold the path between spaces, and waits up to 15 s for `count` of
// them.
bool waitForViewers(DemoSite* site, int count) {
    return waitUntil(
        [&] { return site->accessLog().filter(QStringLiteral(" /live/city.ts ")).size() >= count; },
        15000);
}

// Twelve curl processes each hold the live channel for up to 20 s. Once the log shows all twelve,
// twenty small fetches must still return the version file.
TEST_F(MediaStreamingTest, ManyClientsAtOnce) {
    // Live channels hold their connection; other requests are still answered.
    std::vector<std::unique_ptr<QProcess>> viewers;
    for (int i = 0; i < 12; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral("curl"), {"-s", "-o", "/dev/null", "--max-time", "20",
                                          site_->url(QStringLiteral("/live/city.ts"))});
        viewers.push_back(std::move(p));
    }
    for (auto& p : viewers) ASSERT_TRUE(p->waitForStarted(5000));
    ASSERT_TRUE(waitForViewers(site_, 12));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(fetch(site_->url(QStringLiteral("/最新.txt"))).body, "1.7");
    }
    // The viewers are killed instead of waiting for their 20 s limit.
    for (auto& p : viewers) {
        p->kill();
        p->waitForFinished(5000);
    }
}

}  // namespace
}  // namespace quorvi::test
