// The desktop's media interface and screen saver over a private session bus,
// with MainWindow's real engines playing the demo site's programmes: a
// client calls every method and reads every property; a stand-in screen
// saver records what it is asked.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDBusObjectPath>
#include <QFile>
#include <QLineEdit>
#include <QSlider>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <limits>
#include <memory>

#include "app/DesktopWiring.h"
#include "app/MainWindow.h"
#include "catalogue/Catalogue.h"
#include "catalogue/ProgrammeList.h"
#include "desktop/SessionBus.h"
#include "features/channels/ChannelListRows.h"
#include "features/desktop/DesktopBus.h"
#include "features/guide/NowPlayingColumn.h"
#include "guide/GuideStore.h"
#include "platform/bus/ScreenSaverInhibitor.h"
#include "playback/FlvPlayer.h"
#include "playback/MediaPlayer.h"
#include "playback/Playback.h"
#include "playback/PlaybackRemote.h"
#include "playback/PlayerWindow.h"
#include "playback/ProgrammeActivation.h"
#include "support/DemoSite.h"
#include "support/InstalledComponents.h"
#include "support/QuietPlayer.h"
#include "support/TestServices.h"

namespace quorvi::test {
namespace {

const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");

class MprisTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        testPlayerOptions();  // no sound device for the program's players
        site_ = new DemoSite();
        bus_ = new SessionBus();
    }
    static void TearDownTestSuite() {
        delete site_;
        delete bus_;
    }

    void SetUp() override {
        ASSERT_TRUE(site_->isRunning()) << site_->error().toStdString();
        ASSERT_TRUE(bus_->isRunning()) << bus_->error().toStdString();
        ts.services.settings.siteBase = site_->baseUrl();
        ts.services.components = installedComponents();
        state = std::make_unique<GlobalState>(ts.services.components);
        window = std::make_unique<MainWindow>(ts.services, *state);
        window->show();
        window->startUp();
        saver = std::make_unique<StandInScreenSaver>(bus_->connect(QStringLiteral("saver")));
        desktop = makeDesktopBus(*window, bus_->connect(QStringLiteral("app")));
        ASSERT_TRUE(desktop->registered());
        client = std::make_unique<MprisClient>(bus_->connect(QStringLiteral("client")));
    }
    void TearDown() override {
        desktop.reset();
        window.reset();
        state.reset();
    }

    // A programme list of MainWindow filled with (name, link) rows, row 0 current.
    void fill(QTreeView* list, const QList<QPair<QString, QString>>& rows) {
        auto* model = new QStandardItemModel(list);
        for (int i = 0; i < rows.size(); ++i)
            model->appendRow({new QStandardItem(QString::number(i + 1)),
                              new QStandardItem(rows[i].first), new QStandardItem(rows[i].second)});
        list->setModel(model);
        list->setCurrentIndex(model->index(0, 0));
    }
    bool status(const QString& s, int ms = 30000) {
        return waitUntil([&] { return client->prop("PlaybackStatus").toString() == s; }, ms);
    }
    QString title() { return client->metadata().value(QStringLiteral("xesam:title")).toString(); }
    // Lets the players report for a while (a wrong toggle would show by then).
    void settle(int ms = 1500) {
        QElapsedTimer t;
        t.start();
        waitUntil([&] { return t.elapsed() > ms; }, ms + 1000);
    }

    static inline DemoSite* site_ = nullptr;
    static inline SessionBus* bus_ = nullptr;
    TestServices ts;
    std::unique_ptr<GlobalState> state;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<StandInScreenSaver> saver;
    std::unique_ptr<DesktopBus> desktop;
    std::unique_ptr<MprisClient> client;
};

TEST_F(MprisTest, RootInterfaceRaisesAndQuits) {
    const QVariantMap root = client->getAll(kRoot);
    EXPECT_EQ(root.value("Identity").toString(), QStringLiteral("QUORVI网络电影电视"));
    EXPECT_EQ(root.value("DesktopEntry").toString(), QStringLiteral("quorvi"));
    EXPECT_TRUE(root.value("CanRaise").toBool());
    EXPECT_TRUE(root.value("CanQuit").toBool());
    EXPECT_FALSE(root.value("HasTrackList").toBool());
    EXPECT_TRUE(root.contains("SupportedUriSchemes") && root.contains("SupportedMimeTypes"));
    // Nothing plays yet.
    const QVariantMap player = client->getAll(kPlayer);
    EXPECT_EQ(player.value("PlaybackStatus").toString(), QStringLiteral("Stopped"));
    EXPECT_FALSE(player.value("CanPlay").toBool());
    EXPECT_FALSE(player.value("CanGoNext").toBool());
    EXPECT_TRUE(player.value("CanControl").toBool());
    EXPECT_DOUBLE_EQ(player.value("Volume").toDouble(), 1.0);

    // Hidden to the tray, then raised from the desktop.
    window->hide();
    client->call(kRoot, QStringLiteral("Raise"));
    EXPECT_TRUE(window->isVisible());
    // Quit ends the program as "是" does at the exit prompt.
    client->call(kRoot, QStringLiteral("Quit"));
    EXPECT_EQ(ts.shell->ended, QStringList{"QvodPlayer.exe"});
    EXPECT_EQ(ts.shell->opened, QStringList{site_->baseUrl()});
    // Opening addresses from outside is refused, not faked, and nothing is
    // handed to another program, whatever the scheme.
    for (const char* uri : {"http://127.0.0.1:9/a.flv", "file:///etc/passwd", "HEHE://x/1",
                            "mailto:a@b.c", "javascript:alert(1)"})
        EXPECT_EQ(client->player("OpenUri", {QString::fromLatin1(uri)}).type(),
                  QDBusMessage::ErrorMessage)
            << uri;
    EXPECT_EQ(ts.shell->opened, QStringList{site_->baseUrl()});
}

// A later start that hands its arguments over before the first picture: the
// players are made then, and the desktop bus with them (as the program
// wires it), so the programme it names is followed from its first moment.
TEST_F(MprisTest, HandOverBeforeTheFirstPictureIsFollowed) {
    client.reset();
    desktop.reset();
    window.reset();
    window = std::make_unique<MainWindow>(ts.services, *state);
    QObject::connect(window.get(), &MainWindow::startedUp, window.get(), [this] {
        desktop = makeDesktopBus(*window, bus_->connect(QStringLiteral("app2")));
    });
    window->startUpBeforeShow();
    client = std::make_unique<MprisClient>(bus_->connect(QStringLiteral("client2")));
    window->takeArguments({site_->url("/live/news.ts")});
    ASSERT_TRUE(desktop && desktop->registered());
    EXPECT_TRUE(client->announced("PlaybackStatus", "Playing"));
    EXPECT_EQ(title(), QStringLiteral("news.ts"));
}

// A channel whose guide knows the programme on air names it as the artist
// and the channel as the album.
TEST_F(MprisTest, AChannelWithAGuideNamesTheProgrammeOnAir) {
    ts.clock->time = QDateTime::currentDateTime();
    const qint64 now = ts.clock->time.toSecsSinceEpoch();
    {
        GuideStore store(GuideStore::defaultPath());
        ASSERT_TRUE(store.isOpen());
        ASSERT_GT(store.beginImport("test"), 0);
        ASSERT_EQ(store.add({"id:news.demo", now - 600, now + 600, "午间新闻", {}}),
                  GuideStore::Added::Stored);
        ASSERT_TRUE(store.finishImport(true));
    }
    QTemporaryDir dir;
    QFile list(dir.filePath("guide.m3u"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(("#EXTM3U\n#EXTINF:-1 tvg-id=\"news.demo\",演示新闻台\n" +
                site_->url("/live/news.ts") + "\n")
                   .toUtf8());
    list.close();
    int written = 0;
    QObject::connect(&window->nowPlaying(), &NowPlayingColumn::updated, window.get(),
                     [&written] { ++written; });
    window->channelListRows().addAndShow(QUrl::fromLocalFile(list.fileName()));
    ASSERT_TRUE(waitUntil([&] { return written > 0; }, 10000));
    window->catalogue().programmeList(Section::StreamTv).setCurrentRow(0);
    window->playback().activation().activate(ProgrammeActivation::StreamTv);
    ASSERT_TRUE(waitUntil(
        [&] {
            return client->metadata().value("xesam:artist").toStringList() ==
                   QStringList{"午间新闻"};
        },
        10000))
        << client->metadata().value("xesam:title").toString().toStdString();
    EXPECT_EQ(client->metadata().value("xesam:album").toString(), "演示新闻台");
    EXPECT_EQ(title(), "演示新闻台");
}

// The FLV movie takes "play" as a toggle: Play on a playing programme and
// Pause on a paused one must leave it as it is.
TEST_F(MprisTest, HdProgrammeThroughTheFlvEngine) {
    const MainUi& ui = window->ui();
    fill(ui.节目列表框, {{QStringLiteral("CCTV-1 综合高清"), site_->url("/media/hd/news.flv")},
                         {QStringLiteral("体育高清"), site_->url("/media/hd/sport.flv")}});
    window->playback().activation().activate(ProgrammeActivation::HdTv);
    ASSERT_TRUE(client->announced("PlaybackStatus", "Playing"));
    FlvPlayer& flv = state->flvPlayer;
    ASSERT_TRUE(waitUntil([&] { return flv.GetState() == FlvState::Playing; }, 30000));
    QVariantMap meta = client->metadata();
    EXPECT_EQ(meta.value("xesam:title").toString(), QStringLiteral("CCTV-1 综合高清"));
    EXPECT_TRUE(meta.value("mpris:trackid")
                    .value<QDBusObjectPath>()
                    .path()
                    .startsWith("/org/quorvi/track/"));
    EXPECT_FALSE(meta.contains("xesam:artist"));  // no guide knows this programme
    ASSERT_TRUE(
        waitUntil([&] { return client->metadata().value("mpris:length").toLongLong() > 0; }));
    EXPECT_EQ(client->metadata().value("mpris:length").toLongLong(),
              flv.GetTotalSeconds() * 1000000LL);
    EXPECT_TRUE(client->prop("CanSeek").toBool());
    EXPECT_TRUE(client->prop("CanGoNext").toBool());
    EXPECT_FALSE(client->prop("CanGoPrevious").toBool());
    EXPECT_TRUE(client->prop("CanPlay").toBool() && client->prop("CanPause").toBool());
    EXPECT_DOUBLE_EQ(client->prop("Rate").toDouble(), 1.0);

    client->player("Play");  // already playing: nothing is sent
    settle();
    EXPECT_EQ(flv.GetState(), FlvState::Playing);
    client->player("Pause");
    ASSERT_TRUE(client->announced("PlaybackStatus", "Paused"));
    EXPECT_EQ(flv.GetState(), FlvState::Paused);
    EXPECT_TRUE(ui.播放按钮->isVisibleTo(window.get()));  // the transport's own button swap
    client->player("Pause");                              // already paused: nothing is sent
    settle();
    EXPECT_EQ(flv.GetState(), FlvState::Paused);
    client->player("PlayPause");
    EXPECT_TRUE(status("Playing"));
    client->player("PlayPause");
    EXPECT_TRUE(status("Paused"));
    client->player("Play");
    EXPECT_TRUE(status("Playing"));

    // Seeking in whole seconds, as the seek bar does; Seeked tells the new place.
    client->player("SetPosition",
                   {QVariant::fromValue(QDBusObjectPath(
                        client->metadata().value("mpris:trackid").value<QDBusObjectPath>())),
                    qlonglong(12'000'000)});
    ASSERT_TRUE(waitUntil([&] { return !client->seeks.isEmpty(); }));
    EXPECT_EQ(client->seeks.last(), 12'000'000);
    EXPECT_TRUE(waitUntil([&] { return flv.GetPlaySeconds() >= 12; }, 20000));
    client->player("Seek", {qlonglong(-8'000'000)});
    ASSERT_TRUE(waitUntil([&] { return client->seeks.size() == 2; }));
    EXPECT_GE(client->seeks.last(), 4'000'000);
    EXPECT_LT(client->seeks.last(), 12'000'000);
    EXPECT_TRUE(waitUntil([&] { return flv.GetPlaySeconds() < 12; }, 20000));
    EXPECT_GE(client->prop("Position").toLongLong(), 4'000'000);

    // Volume: the slider moves and the engine gets it, as from the slider.
    EXPECT_EQ(client->set("Volume", 0.37).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(ui.音量滑块条->value(), 37);
    EXPECT_TRUE(client->announced("Volume", 0.37));

    // Next and Previous walk the playing list and start its programmes.
    client->player("Next");
    EXPECT_TRUE(waitUntil([&] { return title() == QStringLiteral("体育高清"); }));
    EXPECT_EQ(ui.地址编辑框->text(), site_->url("/media/hd/sport.flv"));
    EXPECT_TRUE(client->prop("CanGoPrevious").toBool());
    EXPECT_FALSE(client->prop("CanGoNext").toBool());
    EXPECT_TRUE(status("Playing"));
    client->player("Previous");
    EXPECT_TRUE(waitUntil([&] { return title() == QStringLiteral("CCTV-1 综合高清"); }));

    client->player("Stop");
    EXPECT_TRUE(status("Stopped"));
    EXPECT_EQ(flv.GetState(), FlvState::Stopped);
    // Every status change was announced; the position never was.
    for (const QVariantMap& c : client->changes) EXPECT_FALSE(c.contains("Position"));
}

// Positions from outside at the ends of their range, for another track, or
// while the length is not known: nothing converts out of range, and every
// position told stays within the programme.
TEST_F(MprisTest, ExtremePositionsStayWithinTheProgramme) {
    fill(window->ui().节目列表框,
         {{QStringLiteral("CCTV-1 综合高清"), site_->url("/media/hd/news.flv")},
          {QStringLiteral("体育高清"), site_->url("/media/hd/sport.flv")}});
    window->playback().activation().activate(ProgrammeActivation::HdTv);
    ASSERT_TRUE(client->announced("PlaybackStatus", "Playing"));
    ASSERT_TRUE(waitUntil([&] { return client->prop("CanSeek").toBool(); }, 30000));
    const qlonglong length = client->metadata().value("mpris:length").toLongLong();
    ASSERT_GT(length, 0);
    const QDBusObjectPath track =
        client->metadata().value("mpris:trackid").value<QDBusObjectPath>();
    constexpr qlonglong kMin = std::numeric_limits<qlonglong>::min();
    constexpr qlonglong kMax = std::numeric_limits<qlonglong>::max();

    // Out of the programme or for another track: refused. The position set
    // after them is the first one told.
    for (const qlonglong at : {kMin, kMax, qlonglong(-1), length + 1})
        client->player("SetPosition", {QVariant::fromValue(track), at});
    client->player("SetPosition", {QVariant::fromValue(QDBusObjectPath("/org/quorvi/track/0")),
                                   qlonglong(5'000'000)});
    client->player("SetPosition", {QVariant::fromValue(track), qlonglong(3'000'000)});
    ASSERT_TRUE(waitUntil([&] { return client->seeks.size() == 1; }));
    EXPECT_EQ(client->seeks.last(), 3'000'000);
    client->player("Seek", {kMin});
    ASSERT_TRUE(waitUntil([&] { return client->seeks.size() == 2; }));
    EXPECT_EQ(client->seeks.last(), 0);

    // The next programme starts: its length is not known yet while the state
    // last told still says it can seek.
    PlaybackRemote& remote = desktop->remote();
    QList<qint64> told;
    QObject::connect(&remote, &PlaybackRemote::seeked, [&told](qint64 us) { told << us; });
    remote.next();
    const bool lengthUnknown = state->flvPlayer.GetTotalSeconds() == 0;
    remote.seek(kMax);
    remote.seek(kMin);
    remote.setPosition(track.path(), kMax);
    if (lengthUnknown) {
        EXPECT_EQ(told, QList<qint64>());  // nowhere to seek to yet
    }
    for (const qint64 us : told) {
        EXPECT_GE(us, 0);
        EXPECT_LE(us, std::max<qint64>(length, state->flvPlayer.GetTotalSeconds() * 1000000LL));
    }

    // Seeking past the end goes to the end (which ends the programme).
    ASSERT_TRUE(waitUntil([&] { return title() == QStringLiteral("体育高清"); }));
    ASSERT_TRUE(waitUntil(
        [&] {
            return client->prop("CanSeek").toBool() &&
                   client->metadata().value("mpris:length").toLongLong() > 0;
        },
        30000));
    const qlonglong next = client->metadata().value("mpris:length").toLongLong();
    const qsizetype before = client->seeks.size();
    client->player("Seek", {kMax});
    ASSERT_TRUE(waitUntil([&] { return client->seeks.size() > before; }));
    EXPECT_EQ(client->seeks.last(), next);
}

// A stream keeps the screen on while its picture plays, not while paused or
// stopped, and the hold is given back when the program goes.
TEST_F(MprisTest, StreamProgrammeKeepsTheScreenOnWhilePlaying) {
    const MainUi& ui = window->ui();
    fill(ui.节目列表框流媒体, {{QStringLiteral("新闻综合"), site_->url("/live/news.ts")}});
    window->playback().activation().activate(ProgrammeActivation::StreamTv);
    ASSERT_TRUE(client->announced("PlaybackStatus", "Playing"));
    EXPECT_EQ(title(), QStringLiteral("新闻综合"));
    EXPECT_FALSE(client->prop("CanSeek").toBool());  // the stream's seek bar is disabled
    ASSERT_TRUE(waitUntil([&] { return saver->held() == 1; }, 30000))
        << saver->calls.join(", ").toStdString();
    EXPECT_EQ(saver->calls, QStringList{"Inhibit quorvi 1"});

    client->player("Pause");
    EXPECT_TRUE(client->announced("PlaybackStatus", "Paused"));
    EXPECT_TRUE(waitUntil([&] { return saver->held() == 0; }))
        << saver->calls.join(", ").toStdString();
    client->player("Play");
    EXPECT_TRUE(waitUntil([&] { return saver->held() == 1; }, 30000));
    client->player("Stop");
    EXPECT_TRUE(status("Stopped"));
    EXPECT_TRUE(waitUntil([&] { return saver->held() == 0; }));

    client->player("Play");
    ASSERT_TRUE(waitUntil([&] { return saver->held() == 1; }, 30000))
        << saver->calls.join(", ").toStdString();
    // Exit: the hold goes with the program's desktop services.
    desktop.reset();
    EXPECT_TRUE(waitUntil([&] { return saver->held() == 0; }))
        << saver->calls.join(", ").toStdString();
    EXPECT_EQ(saver->calls.size(), 6) << saver->calls.join(", ").toStdString();
}

// A film in the P2P engine, then the video-site viewer's PlayerWindow: the
// interface follows the player started last, and MainWindow again once
// PlayerWindow is closed.
TEST_F(MprisTest, FilmThenPlayerWindowThenBack) {
    const MainUi& ui = window->ui();
    fill(ui.节目列表框电影, {{QStringLiteral("风暴来临"), site_->url("/media/film/storm.mp4")}});
    window->playback().activation().activate(ProgrammeActivation::Films);
    ASSERT_TRUE(client->announced("PlaybackStatus", "Playing"));
    EXPECT_TRUE(waitUntil([&] { return client->prop("CanSeek").toBool(); }, 20000));
    EXPECT_FALSE(client->prop("CanGoNext").toBool());
    client->player("Seek", {qlonglong(30'000'000)});
    EXPECT_TRUE(
        waitUntil([&] { return client->prop("Position").toLongLong() >= 30'000'000; }, 20000));
    client->player("Pause");
    EXPECT_TRUE(status("Paused"));
    EXPECT_EQ(state->qvodControl.PlayState(), 2);

    window->playInPlayerWindow(site_->url("/media/hd/kids.flv"),
                               QStringLiteral("动画短片：小熊回家"));
    PlayerWindow* pw = window->playerWindow();
    ASSERT_NE(pw, nullptr);
    EXPECT_TRUE(waitUntil([&] { return title() == QStringLiteral("动画短片：小熊回家"); }));
    EXPECT_TRUE(status("Playing"));
    EXPECT_TRUE(waitUntil([&] { return saver->held() == 1; }, 30000));
    client->player("Pause");
    EXPECT_TRUE(status("Paused"));
    EXPECT_EQ(pw->player().playState(), 2);
    EXPECT_EQ(state->qvodControl.PlayState(), 2);  // the film was left alone
    EXPECT_TRUE(waitUntil([&] { return saver->held() == 0; }));
    client->set("Volume", 0.5);
    EXPECT_EQ(dispatchGet(pw->player().control(), "settings.volume").toInt(), 50);
    EXPECT_EQ(ui.音量滑块条->value(), 100);
    client->player("PlayPause");
    EXPECT_TRUE(status("Playing"));
    EXPECT_TRUE(waitUntil([&] { return client->prop("CanSeek").toBool(); }, 20000));
    client->player("Seek", {qlonglong(5'000'000)});
    EXPECT_TRUE(
        waitUntil([&] { return client->prop("Position").toLongLong() >= 5'000'000; }, 20000));
    client->player("Stop");
    EXPECT_TRUE(status("Stopped"));

    pw->close();
    EXPECT_TRUE(waitUntil([&] { return title() == QStringLiteral("风暴来临"); }));
    EXPECT_TRUE(status("Paused"));
    client->player("Play");
    EXPECT_TRUE(status("Playing"));
    EXPECT_EQ(state->qvodControl.PlayState(), 3);
}

}  // namespace
}  // namespace quorvi::test
