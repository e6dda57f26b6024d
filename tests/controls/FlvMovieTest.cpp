/*
 * Tests FlvMovie alone against a backend that records each call as text, so whole sequences of
 * opens, pauses and seeks can be compared at once. The movie takes commands as variables (flvurl,
 * playkz, playvolume, playkj) and answers queries through callFunction, whose invoke name picks
 * the answer, wrapped in a string element. Stream events are fed in by hand through onStatus,
 * onTime, onDuration and onBytes, and state() gives the play state as text; in the cases shown, 0
 * is stopped, 1 running, 2 paused and 4 an error.
 */
#include <gtest/gtest.h>

#include "controls/flash/FlvMovie.h"
#include "support/TestServices.h"

using namespace quorvi;

namespace {

class RecordingBackend : public FlvStreamBackend {
  public:
    QStringList calls;
    void open(const QString& link) override { calls << "open " + link; }
    void pause() override { calls << "pause"; }
    void resume() override { calls << "resume"; }
    void close() override { calls << "close"; }
    void seek(double s) override { calls << "seek " + QString::number(s); }
    void setVolume(int v) override { calls << "volume " + QString::number(v); }
};

// Builds the invoke with single quotes for the given function name, the same form the component
// test sends.
QString ask(const FlvMovie& movie, const char* function) {
    return movie.callFunction(
        QStringLiteral("<invoke name='%1' returntype='xml'></invoke>").arg(function));
}

// Seconds are truncated, not rounded (9.99 gives 00:09 and 725.4 gives 12:05), minutes go past 99
// (6000 gives 100:00), NaN gives "NaN:NaN", and numberText drops the fraction of whole numbers.
TEST(FlvMovieTest, ClockTextsAndNumbers) {
    const struct {
        double seconds;
        const char* text;
    } clocks[] = {{0, "00:00"},     {9.99, "00:09"},  {65, "01:05"},
                  {725.4, "12:05"}, {6000, "100:00"}, {std::nan(""), "NaN:NaN"}};
    for (const auto& c : clocks)
        EXPECT_EQ(FlvMovie::clockText(c.seconds), QString(c.text)) << c.seconds;
    EXPECT_EQ(FlvMovie::numberText(12), QStringLiteral("12"));
    EXPECT_EQ(FlvMovie::numberText(12.5), QStringLiteral("12.5"));
}

TEST(FlvMovieTest, PlayControlToggleAndStop) {
    RecordingBackend backend;
    FlvMovie movie(backend);
    EXPECT_EQ(ask(movie, "qbfzt"), QStringLiteral("<string>0</string>"));
    // Setting flvurl opens the link and runs it at once.
    movie.setVariable("flvurl", "http://h/a.flv");
    EXPECT_EQ(movie.state(), "1");
    movie.setVariable("playkz", "play");  // running → paused
    EXPECT_EQ(movie.state(), "2");
    movie.setVariable("playkz", "play");  // paused → running
    EXPECT_EQ(movie.state(), "1");
    movie.setVariable("playkz", "stop");  // any other text stops
    EXPECT_EQ(movie.state(), "0");
    movie.setVariable("playkz", "play");  // stopped → the current link again
    EXPECT_EQ(movie.state(), "1");
    // An error status sets state 4, after which playkz "play" opens nothing, as the call list
    // below shows.
    movie.onStatus("NetStream.Play.StreamNotFound");
    EXPECT_EQ(movie.state(), "4");
    movie.setVariable("playkz", "play");  // error state: nothing
    EXPECT_EQ(movie.state(), "4");
    movie.setVariable("playvolume", "100");
    movie.setVariable("playkj", "30");
    // Stop closes the stream, replay opens the same link with no query, and volume 100 and playkj
    // 30 pass through as given.
    EXPECT_EQ(backend.calls, (QStringList{"open http://h/a.flv", "pause", "resume", "close",
                                          "open http://h/a.flv", "volume 100", "seek 30"}));
    EXPECT_EQ(ask(movie, "qurl"), QStringLiteral("<string>http://h/a.flv</string>"));
}

TEST(FlvMovieTest, StatusCodesAndTimeTexts) {
    RecordingBackend backend;
    FlvMovie movie(backend);
    movie.setVariable("flvurl", "http://h/a.flv");
    // Before any duration or time arrives, both clocks read 00:00.
    EXPECT_EQ(ask(movie, "qbfsjwb"), QStringLiteral("<string>00:00/00:00</string>"));
    movie.onStatus("NetStream.Buffer.Empty");
    // Buffer.Empty leaves the state at 1, and flvbfzt returns the last status code as it came.
    EXPECT_EQ(ask(movie, "qbfzt"), QStringLiteral("<string>1</string>"));
    EXPECT_EQ(ask(movie, "flvbfzt"), QStringLiteral("<string>NetStream.Buffer.Empty</string>"));
    movie.onDuration(125.7);
    movie.onTime(61.2);
    // 125.7 seconds gives 02:05 and 61.2 gives 01:01.
    EXPECT_EQ(ask(movie, "qbfzsj"), QStringLiteral("<string>02:05</string>"));
    EXPECT_EQ(ask(movie, "qbfsj"), QStringLiteral("<string>01:01</string>"));
    EXPECT_EQ(ask(movie, "qbfsjwb"), QStringLiteral("<string>01:01/02:05</string>"));
    // Play.Stop stops only when the clock texts of time and duration match: 01:01 against 02:05
    // does not, while 125.9 gives 02:05, equal to the total even though it is past 125.7.
    movie.onStatus("NetStream.Play.Stop");  // not at the end: unchanged
    EXPECT_EQ(movie.state(), "1");
    movie.onTime(125.9);
    movie.onStatus("NetStream.Play.Stop");  // play time text equals total: stopped
    EXPECT_EQ(movie.state(), "0");
    // A Seek.Notify does not restart a stopped movie.
    movie.onStatus("NetStream.Seek.Notify");
    EXPECT_EQ(movie.state(), "0");
    // An unknown function answers empty text, not an empty string element.
    EXPECT_EQ(ask(movie, "nosuchfunction"), QString());
    // A new stream starts without the last one's code.
    movie.onStatus("NetStream.Buffer.Full");
    movie.setVariable("flvurl", "http://h/b.flv");
    // The code is cleared per stream: after a new flvurl, flvbfzt gives an empty string element.
    EXPECT_EQ(ask(movie, "flvbfzt"), QStringLiteral("<string></string>"));
}

// The percentage is loaded times 100 over total, truncated (1 of 3 gives 33); equal sizes give
// 100, and a total of 0 gives 0 instead of dividing by zero.
TEST(FlvMovieTest, BufferPercentage) {
    RecordingBackend backend;
    FlvMovie movie(backend);
    const struct {
        qint64 loaded, total;
        int percent;
    } cases[] = {{500, 1000, 50}, {2000, 2000, 100}, {1000, 1000, 100},
                 {999, 999, 100}, {0, 0, 0},         {1, 3, 33}};
    for (const auto& c : cases) {
        movie.onBytes(c.loaded, c.total);
        EXPECT_EQ(movie.bufferPercent(), c.percent) << c.loaded << "/" << c.total;
    }
}

// Each StreamNotFound schedules one reopen after kStreamRetryDelayMs, from the last play time; a
// report while one waits adds nothing, and after kMaxStreamRetries reopens it stops asking and
// stays in state 4.
TEST(FlvMovieTest, MissingStreamIsRequestedAgainFromThePlayTimeSpacedAndBounded) {
    RecordingBackend backend;
    FlvMovie movie(backend);
    movie.setVariable("flvurl", "http://h/a.flv");
    movie.onTime(12.5);
    // Cleared so that only the reopens are counted, not the first open.
    backend.calls.clear();
    for (int i = 0; i < FlvMovie::kMaxStreamRetries + 3; ++i) {
        movie.onStatus("NetStream.Play.StreamNotFound");
        movie.onStatus(
            "NetStream.Play.StreamNotFound");  // a second report while one waits: no extra request
        // Each round waits up to three delays for one more open; rounds past the cap find the
        // count already at kMaxStreamRetries.
        ASSERT_TRUE(test::waitUntil(
            [&] { return backend.calls.size() >= std::min(i + 1, FlvMovie::kMaxStreamRetries); },
            FlvMovie::kStreamRetryDelayMs * 3));
    }
    // A predicate that is never true, waiting one more delay plus a margin, shows that no late
    // reopen arrives.
    test::waitUntil([] { return false; }, FlvMovie::kStreamRetryDelayMs + 200);
    EXPECT_EQ(backend.calls.size(), FlvMovie::kMaxStreamRetries);
    // The reopen appends start=12.5, the last time reported, to the link.
    EXPECT_EQ(backend.calls.first(), QStringLiteral("open http://h/a.flv?start=12.5"));
    EXPECT_EQ(movie.state(), "4");
}

}  // namespace
