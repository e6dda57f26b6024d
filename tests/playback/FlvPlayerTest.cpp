/*
 * Tests FlvPlayer apart from any real Flash module. ScriptedFlash is registered under the
 * Shockwave Flash CLSID, so FlvPlayer::Create picks it up. Commands are then checked as
 * setVariable writes, and queries as CallFunction requests answered with a reply wrapped in
 * <string> markers. Further tests cover the static parsing helpers, a player with nothing
 * registered, the stored movie loaded into FlashComponent over a recording stream backend, and
 * right clicks that are kept from the inner movie widget.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTest>

#include "controls/Clsid.h"
#include "controls/ComponentRegistry.h"
#include "controls/flash/FlashComponent.h"
#include "playback/FlvPlayer.h"

using namespace quorvi;

namespace {

// A Flash control that answers chosen external calls and records variable writes.
class ScriptedFlash : public Dispatch {
  public:
    // The value is returned whole, markers included, as the reply to a CallFunction that names the
    // key.
    QMap<QString, QString> replies;  // function name → whole reply
    // Each setVariable call is recorded as "name=value".
    QStringList writes;
    QVariant get(const QString&) override { return {}; }
    void put(const QString&, const QVariant&) override {}
    QVariant call(const QString& member, const QVariantList& args) override {
        if (member == "setVariable")
            writes << args.value(0).toString() + "=" + args.value(1).toString();
        if (member != "CallFunction") return {};
        const QString request = args.value(0).toString();
        for (auto it = replies.cbegin(); it != replies.cend(); ++it)
            if (request ==
                QStringLiteral("<invoke name='%1' returntype='xml'></invoke>").arg(it.key()))
                return it.value();
        return {};
    }
};

// A FlvPlayer already created over a fresh ScriptedFlash, with its own registry, so no two players
// share replies or writes.
struct ScriptedPlayer {
    std::shared_ptr<ScriptedFlash> flash = std::make_shared<ScriptedFlash>();
    std::shared_ptr<ComponentRegistry> registry = std::make_shared<ComponentRegistry>();
    QWidget parent;
    FlvPlayer player{registry};
    ScriptedPlayer() {
        // Registered before Create, so Create finds the CLSID. The factory returns no widget, only
        // the dispatch.
        registry->registerComponent(kShockwaveFlashClsid, [this](QWidget*) {
            return ComponentInstance{nullptr, flash};
        });
        player.Create(&parent, 0, 0, 0, 0);
        // Drops whatever Create itself wrote, so a test sees only the writes of its own calls.
        flash->writes.clear();
    }
};

// Wraps a value the way a Flash string reply arrives.
QString reply(const QString& value) {
    return "<string>" + value + "</string>";
}

// The rows show that markers match in any letter case, only the first pair counts, and a missing
// or unclosed pair gives an empty text. An end marker ahead of the first start marker is passed
// over, since the end is searched after the start.
TEST(FlvPlayerTest, TextBetween) {
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        {"<string>3</string>", "3"},
        {"<STRING>3</STRING>", "3"},
        {"<string></string>", ""},
        {"no markers", ""},
        {"<string>open ended", ""},
        {"x<string>a</string>b<string>c</string>", "a"},
        {"</string><string>NetStream.Buffer.Full</String>", "NetStream.Buffer.Full"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlvPlayer::TextBetween(c.text, "<string>", "</string>"), QString(c.value))
            << c.text;
}

// "12:05" gives 12·60 + 5 = 725. Three parts give 0, as does text that is not a number. An empty
// part counts as 0, so ":30" gives 30 and "5:" gives 300. Minutes are not capped: "100:00" gives
// 6000.
TEST(FlvPlayerTest, MinutesAndSecondsToSeconds) {
    const struct {
        const char* text;
        int seconds;
    } cases[] = {{"12:05", 725}, {"00:00", 0}, {"1:02:03", 0}, {"", 0},
                 {"NaN:NaN", 0}, {":30", 30},  {"5:", 300},    {"100:00", 6000}};
    for (const auto& c : cases)
        EXPECT_EQ(FlvPlayer::MinutesSecondsToSeconds(c.text), c.seconds) << c.text;
}

// Play state 1 is refined by the stream status: Buffer.Full gives Playing and Buffer.Empty gives
// Buffering. Any other status, including lower-case Buffer.Full, gives Loading. States 2, 3 and 4
// map directly, and anything else, unreadable text included, gives Stopped.
TEST(FlvPlayerTest, GetStateFromPlayStateAndStreamStatus) {
    const struct {
        QString playState, status;
        FlvState state;
    } cases[] = {
        {reply("1"), reply("NetStream.Buffer.Full"), FlvState::Playing},
        {reply("1"), reply("NetStream.Buffer.Empty"), FlvState::Buffering},
        {reply("1"), reply("netstream.buffer.full"), FlvState::Loading},
        {reply("1"), reply("NetStream.Play.Start"), FlvState::Loading},
        {reply("2"), {}, FlvState::Paused},
        {reply("3"), {}, FlvState::Buffering},
        {reply("4"), {}, FlvState::Error},
        {reply("0"), {}, FlvState::Stopped},
        {reply("7"), {}, FlvState::Stopped},
        {reply(""), {}, FlvState::Stopped},
        {"garbage", {}, FlvState::Stopped},
    };
    for (const auto& c : cases) {
        // A fresh player per row keeps earlier replies out of the next row.
        ScriptedPlayer p;
        p.flash->replies["qbfzt"] = c.playState;
        p.flash->replies["flvbfzt"] = c.status;
        EXPECT_EQ(p.player.GetState(), c.state)
            << c.playState.toStdString() << " " << c.status.toStdString();
    }
}

TEST(FlvPlayerTest, CommandsWriteTheirVariablesAndQueriesReadTheReplies) {
    ScriptedPlayer p;
    p.player.SetVolume(100);
    p.player.Seek(0);
    p.player.SetUrl("http://h/a.flv?x=1");
    p.player.Play();
    p.player.Stop();
    // Each command writes one variable, in call order. With no play-state reply, Play writes
    // playkz=play rather than toggling.
    EXPECT_EQ(p.flash->writes,
              (QStringList{"playvolume=100", "playkj=0", "flvurl=http://h/a.flv?x=1", "playkz=play",
                           "playkz=stop"}));
    p.flash->replies = {{"qbfzsj", reply("12:05")},
                        {"qbfsj", reply("01:02")},
                        {"qbfsjwb", reply("01:02/12:05")},
                        {"qurl", reply("http://h/a.flv")},
                        {"huanchong", reply("55")}};
    // 725 comes from "12:05" and 62 from "01:02", through MinutesSecondsToSeconds on the reply's
    // text.
    EXPECT_EQ(p.player.GetTotalSeconds(), 725);
    EXPECT_EQ(p.player.GetPlaySeconds(), 62);
    EXPECT_EQ(p.player.QueryTimeText(), QStringLiteral("01:02/12:05"));
    EXPECT_EQ(p.player.QueryUrl(), QStringLiteral("http://h/a.flv"));
    EXPECT_EQ(p.player.QueryBuffering(), 55);
}

TEST(FlvPlayerTest, WithoutTheFlashControlEverythingIsEmpty) {
    // With no component registered, commands are dropped and queries give empty text, zero or
    // Stopped. No movie file is written either.
    auto registry = std::make_shared<ComponentRegistry>();  // nothing installed
    QWidget parent;
    FlvPlayer player(registry);
    player.Create(&parent, 0, 0, 0, 0);
    player.SetUrl("http://h/a.flv");
    player.SetVolume(100);
    EXPECT_EQ(player.GetState(), FlvState::Stopped);
    EXPECT_EQ(player.QueryTimeText(), QString());
    EXPECT_EQ(player.GetTotalSeconds(), 0);
    EXPECT_FALSE(QFileInfo::exists(player.moviePath()));
}

// Records each stream call into a list the test owns, so the order of backend calls can be
// checked.
class RecordingBackend : public FlvStreamBackend {
  public:
    QStringList* calls;
    explicit RecordingBackend(QStringList* c) : calls(c) {}
    void open(const QString& link) override { *calls << "open " + link; }
    void pause() override { *calls << "pause"; }
    void resume() override { *calls << "resume"; }
    void close() override { *calls << "close"; }
    void seek(double s) override { *calls << "seek " + QString::number(s); }
    void setVolume(int v) override { *calls << "volume " + QString::number(v); }
};

TEST(FlvPlayerTest, StoredMovieLoadsIntoTheFlashReplacementAndItsFileIsGone) {
    QStringList calls;
    auto registry = std::make_shared<ComponentRegistry>();
    registry->registerComponent(kShockwaveFlashClsid, [&calls](QWidget* host) {
        return FlashComponent::create(host, [&calls](QWidget*) {
            return FlvStage{nullptr, std::make_unique<RecordingBackend>(&calls)};
        });
    });
    // A file left over from an earlier run is replaced, and none remains.
    const QString leftover = FlvPlayer::MovieFolder() + "/RUvuPlay.Swf";
    {
        // The inner scope closes the file before the player is created.
        QFile f(leftover);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("stale");
    }
    QWidget parent;
    FlvPlayer player(registry);
    player.Create(&parent, 0, 0, 0, 0);
    // moviePath still names the file even though it no longer exists.
    EXPECT_EQ(player.moviePath(), leftover);
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(player.flashControl().AllowFullScreen(), QStringLiteral("true"));
    player.SetVolume(100);
    player.SetUrl("http://h/a.flv");
    // After SetUrl the play state reads 1 and the state is Loading: the stream has not reported
    // Buffer.Full.
    EXPECT_EQ(player.QueryPlayState(), 1);
    EXPECT_EQ(player.GetState(), FlvState::Loading);
    player.Play();  // running → paused
    EXPECT_EQ(player.GetState(), FlvState::Paused);
    player.Stop();
    EXPECT_EQ(player.GetState(), FlvState::Stopped);
    // The volume reaches the backend before the stream opens. Play on a running stream pauses it,
    // and Stop closes it.
    EXPECT_EQ(calls, (QStringList{"volume 100", "open http://h/a.flv", "pause", "close"}));
}

TEST(FlvPlayerTest, RightClicksOverTheMovieAreKeptFromItAndReported) {
    auto registry = std::make_shared<ComponentRegistry>();
    QWidget* inner = nullptr;
    int leftPresses = 0;
    // Counts the mouse presses that actually reach the movie widget.
    class Counting : public QWidget {
      public:
        int* presses;
        Counting(QWidget* p, int* n) : QWidget(p), presses(n) {}
        void mousePressEvent(QMouseEvent* e) override {
            ++*presses;
            QWidget::mousePressEvent(e);
        }
    };
    int innerPresses = 0;
    registry->registerComponent(kShockwaveFlashClsid, [&](QWidget* host) {
        // The inner widget is a child of the host the player gives, and the test keeps a pointer
        // to click on it.
        inner = new Counting(host, &innerPresses);
        return ComponentInstance{inner, std::make_shared<ScriptedFlash>()};
    });
    QWidget parent;
    parent.resize(400, 300);
    FlvPlayer player(registry);
    QList<QPoint> reported;
    // The callback receives the click position and a third argument that is always 0.
    player.Create(&parent, 0, 0, 100, 100, [&](int x, int y, int zero) {
        EXPECT_EQ(zero, 0);
        reported << QPoint(x, y);
    });
    player.Move(0, 0, 100, 100);
    // The inner widget gets a real size so the synthetic clicks land on it.
    inner->setGeometry(0, 0, 100, 100);
    parent.show();
    QTest::mousePress(inner, Qt::RightButton, {}, QPoint(12, 34));
    QTest::mouseRelease(inner, Qt::RightButton, {}, QPoint(12, 34));
    // The right press never reaches the movie. It is reported once, for the press and release
    // together, at (12, 34); the player and the inner widget both sit at 0,0.
    EXPECT_EQ(innerPresses, 0);
    EXPECT_EQ(reported, (QList<QPoint>{QPoint(12, 34)}));
    QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(5, 5));
    // A left click passes through to the movie widget.
    EXPECT_EQ(innerPresses, 1);
    (void)leftPresses;
}

}  // namespace
