/*
 * Tests the component that loads a movie file and drives an FLV stream backend.
 * FlashComponent::create takes a factory that builds the stage, and the Fixture gives it a
 * NullBackend that records its calls, so the tests can check which calls a movie's variables
 * produce. Variables and CallFunction act only once "Movie" names a file that MovieFile::parse
 * accepts for player flv; otherwise they do nothing and answer empty. Other tests run
 * MpvFlvBackend on a real MpvCore, to read the properties it sets in libmpv and to check
 * FlvMovie's state across libmpv's end-of-file events.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <mpv/client.h>

#include "controls/flash/FlashComponent.h"
#include "controls/flash/MovieFile.h"
#include "controls/flash/MpvFlvBackend.h"
#include "controls/mpv/MpvCore.h"
#include "playback/StoredPlayerMovie.h"
#include "support/TestServices.h"

using namespace quorvi;

namespace {

// Records only open, close, buffer time and smoothing, as text, into a list owned by the caller;
// every other call is ignored, and the list must outlive the backend.
class NullBackend : public FlvStreamBackend {
  public:
    QStringList* calls;
    explicit NullBackend(QStringList* c) : calls(c) {}
    void open(const QString& link) override { *calls << "open " + link; }
    void pause() override {}
    void resume() override {}
    void close() override { *calls << "close"; }
    void seek(double) override {}
    void setVolume(int) override {}
    void setBufferTime(double seconds) override { *calls << "buffer " + QString::number(seconds); }
    void setSmoothing(bool on) override { *calls << (on ? "smoothing on" : "smoothing off"); }
};

// Each test builds its own Fixture, and the temporary folder with its movie files goes away with
// it. calls is declared before host and control, so it is destroyed after both, whichever of them
// holds the backend that writes into it.
struct Fixture {
    QTemporaryDir dir;
    QStringList calls;
    QWidget host;
    ComponentInstance control;

    Fixture() {
        host.resize(320, 240);
        // The factory ignores the widget it is given and returns a stage whose first member is
        // null, with the recording backend as its stream.
        control = FlashComponent::create(&host, [this](QWidget*) {
            return FlvStage{nullptr, std::make_unique<NullBackend>(&calls)};
        });
    }
    QString write(const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
};

// The smallest movie the tests load: a version 1 signature line, player flv and a stage size;
// parse reads its player as "flv".
const QByteArray kMovie = "QUORVI-MOVIE 1\nplayer: flv\nstage: 320x240\n";
// A CallFunction request in the XML invoke form asking for qbfzt; a loaded movie with no stream
// answers "<string>0</string>".
const QString kAskState = QStringLiteral("<invoke name='qbfzt' returntype='xml'></invoke>");

TEST(FlashComponentTest, WithoutAMovieVariablesDoNothingAndCallsAnswerEmpty) {
    // Three ways a "Movie" fails to load: a missing file, bytes without the signature, and a valid
    // movie naming a player other than flv.
    const struct {
        const char* what;
        std::optional<QByteArray> file;
    } cases[] = {{"no file at the path", std::nullopt},
                 {"a file that is not a movie", QByteArray("CWS\x08 not ours")},
                 {"a movie of another player", QByteArray("QUORVI-MOVIE 1\nplayer: other\n")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        const QString path = c.file ? f.write("m.swf", *c.file) : f.dir.filePath("none.swf");
        f.control.dispatch->put("Movie", path);
        f.control.dispatch->put("setVariable", QVariantList{"flvurl", "http://h/a.flv"});
        // Not even the buffer and smoothing calls that a loaded movie makes reach the backend.
        EXPECT_TRUE(f.calls.isEmpty());
        EXPECT_EQ(f.control.dispatch->call("CallFunction", {kAskState}).toString(), QString());
        EXPECT_EQ(f.control.dispatch->get("ReadyState").toInt(), 0);
        // The Movie property still returns the path it was given, though nothing loaded and
        // ReadyState stays 0.
        EXPECT_EQ(f.control.dispatch->get("Movie").toString(), path);
    }
}

TEST(FlashComponentTest, LoadedMovieTakesVariablesAndAnswersCalls) {
    Fixture f;
    // Put before the movie loads and read back afterwards, so a property set earlier survives
    // loading.
    f.control.dispatch->put("AllowFullScreen", "true");
    f.control.dispatch->put("Movie", f.write("RUvuPlay.Swf", kMovie));
    QFile::remove(f.dir.filePath("RUvuPlay.Swf"));  // the movie stays loaded once read
    // The property form takes a name and value list, and the SetVariable call takes the same two
    // arguments; flvurl opens the stream and playkz "stop" closes it.
    f.control.dispatch->put("setVariable", QVariantList{"flvurl", "http://h/a.flv"});
    f.control.dispatch->call("SetVariable", {"playkz", "stop"});
    // kMovie carries no buffer or smoothing settings, so only open and close reach the backend,
    // unlike the stored movie below.
    EXPECT_EQ(f.calls, (QStringList{"open http://h/a.flv", "close"}));
    EXPECT_EQ(f.control.dispatch->call("CallFunction", {kAskState}).toString(),
              QStringLiteral("<string>0</string>"));
    EXPECT_EQ(f.control.dispatch->get("AllowFullScreen").toString(), QStringLiteral("true"));
    EXPECT_EQ(f.control.dispatch->get("ReadyState").toInt(), 4);
    EXPECT_EQ(f.control.dispatch->call("GetVariable", {"flvurl"}).toString(), QString());
}

// The stored player movie's settings reach its stage and its stream: a black
// background, one second of buffer, smoothing on.
TEST(FlashComponentTest, TheStoredMoviesSettingsReachItsPlayer) {
    Fixture f;
    f.control.dispatch->put("Movie", f.write("RUvuPlay.Swf", storedPlayerMovie()));
    EXPECT_EQ(f.control.dispatch->get("ReadyState").toInt(), 4);
    // The stored movie's settings reach the backend as soon as it loads, before any stream is
    // opened.
    EXPECT_EQ(f.calls, (QStringList{"buffer 1", "smoothing on"}));
    EXPECT_EQ(f.control.widget->palette().color(QPalette::Window), QColor(Qt::black));

    // And on libmpv: the wait before playback and the scaling filter.
    auto core = std::make_shared<MpvCore>();
    ASSERT_TRUE(core->isValid());
    MpvFlvBackend backend(core);
    // mpv_get_property_string returns null for a property it cannot give, which becomes empty
    // text; the string it returns must be freed with mpv_free.
    const auto property = [&](const char* name) {
        char* value = mpv_get_property_string(core->handle(), name);
        const QString text = QString::fromUtf8(value ? value : "");
        mpv_free(value);
        return text;
    };
    // (Set asynchronously: read back until libmpv has taken them.)
    backend.setBufferTime(1);
    // Smoothing off maps to scale "nearest" and on to "bilinear"; a buffer time of 1 second maps
    // to cache-pause-wait 1.
    backend.setSmoothing(false);
    EXPECT_TRUE(test::waitUntil([&] { return property("scale") == QStringLiteral("nearest"); }))
        << property("scale").toStdString();
    // Read without waiting: once the later smoothing has taken effect, this relies on the earlier
    // buffer time having been applied too.
    EXPECT_EQ(property("cache-pause-wait").toDouble(), 1.0);
    backend.setSmoothing(true);
    EXPECT_TRUE(test::waitUntil([&] { return property("scale") == QStringLiteral("bilinear"); }))
        << property("scale").toStdString();
}

// libmpv tells the cache's state once more as it lets an ended file go, at
// times after the end itself: the ended stream stays stopped (it showed
// "正在播放" for good) until it is opened again.
TEST(FlashComponentTest, AnEndedStreamStaysStoppedWhateverLibmpvTellsAfterTheEnd) {
    auto core = std::make_shared<MpvCore>();
    ASSERT_TRUE(core->isValid());
    MpvFlvBackend backend(core);
    // The movie drives the backend, and setListener routes the core's signals back to the movie
    // through it; every event here is emitted by hand, so the link is never played.
    FlvMovie movie(backend);
    backend.setListener(&movie);
    movie.setVariable("flvurl", "http://127.0.0.1:9/a.flv");
    emit core->pausedForCacheChanged(false);
    movie.onDuration(10);
    // The time equals the duration, yet the state stays 1 until libmpv reports the end of the
    // file.
    movie.onTime(10);
    EXPECT_EQ(movie.state(), "1");
    emit core->fileEnded(MpvCore::EndReason::Eof, 0);
    EXPECT_EQ(movie.state(), "0");
    emit core->pausedForCacheChanged(false);
    emit core->playbackRestarted();
    EXPECT_EQ(movie.state(), "0");
    // Played again: its events count once more.
    movie.setVariable("playkz", "play");
    emit core->pausedForCacheChanged(true);
    EXPECT_EQ(movie.state(), "1");
    EXPECT_EQ(movie.callFunction("<invoke name=\"flvbfzt\" returntype=\"xml\"></invoke>"),
              QStringLiteral("<string>NetStream.Buffer.Empty</string>"));
}

TEST(FlashComponentTest, InterfaceIsEmptyOnceTheStageIsGone) {
    Fixture f;
    f.control.dispatch->put("Movie", f.write("m", kMovie));
    // The dispatch outlives the widget; its reads then give an invalid QVariant rather than 0 or
    // empty text.
    delete f.control.widget;
    EXPECT_FALSE(f.control.dispatch->get("ReadyState").isValid());
    EXPECT_FALSE(f.control.dispatch->call("CallFunction", {kAskState}).isValid());
    f.control.dispatch->put("Movie", "x");  // ignored, no crash
}

// Only a version 1 signature parses, and an input one byte over kMaxSize is refused.
TEST(MovieFileTest, SignatureDecides) {
    EXPECT_TRUE(MovieFile::parse(kMovie).has_value());
    EXPECT_EQ(MovieFile::parse(kMovie)->player(), QStringLiteral("flv"));
    EXPECT_FALSE(MovieFile::parse("QUORVI-MOVIE 2\nplayer: flv\n").has_value());
    EXPECT_FALSE(MovieFile::parse(QByteArray(MovieFile::kMaxSize + 1, 'x')).has_value());
}

}  // namespace
