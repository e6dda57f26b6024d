// The user's channel lists in the real MainWindow against the demo site:
// added through the menu, their groups as rows of the stream section, a
// channel played (the Referer-locked one too), addresses of the command line
// judged by their answer, udp and relay links of a list (and a udp channel
// that sends nothing), channels that need their headers played again from
// ★ 我的收藏 and ★ 最近观看 after a restart, the saved copy when the address
// fails, removal after a question, and what bad input says.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUdpSocket>
#include <algorithm>
#include <string>

#include "app/GlobalState.h"
#include "app/MainMenus.h"
#include "app/MainWindow.h"
#include "app/MenuCommands.h"
#include "app/SectionButtons.h"
#include "app/WindowShell.h"
#include "catalogue/Catalogue.h"
#include "catalogue/ProgrammeList.h"
#include "controls/mediaplayer/MediaPlayerStates.h"
#include "features/channels/ChannelListRows.h"
#include "features/channels/SourceSwitcher.h"
#include "features/library/LibraryFeatures.h"
#include "features/recording/RecordingFeatures.h"
#include "library/Favourites.h"
#include "library/LibraryRows.h"
#include "library/LibraryStore.h"
#include "playback/MediaPlayer.h"
#include "playback/Playback.h"
#include "playback/ProgrammeActivation.h"
#include "playback/SilentStreamWatch.h"
#include "recording/StreamRecorder.h"
#include "sources/ChannelLists.h"
#include "support/MainWindowSuite.h"
#include "support/TestServices.h"

namespace quorvi::test {
namespace {

constexpr int kDesignedStreamRows = 34;

// A local UDP port nobody uses.
quint16 freeUdpPort() {
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0);
    return socket.localPort();
}

class ChannelListWindowTest : public MainWindowSuite {
  protected:
    void SetUp() override {
        MainWindowSuite::SetUp();
        if (HasFatalFailure()) return;
        open();
    }

    QListWidget* categories() const { return window->ui().流媒体地区列表框; }
    ProgrammeList& programmes() { return window->catalogue().programmeList(Section::StreamTv); }
    // The channel lists' rows; they follow the designed categories directly.
    QStringList addedRows() const {
        QStringList out;
        for (int i = kDesignedStreamRows; i < categories()->count(); ++i)
            if (ChannelListRows::owns(categories()->item(i))) out << categories()->item(i)->text();
        return out;
    }
    // Every row after the designed categories.
    QStringList rowsAfterDesigned() const {
        QStringList out;
        for (int i = kDesignedStreamRows; i < categories()->count(); ++i)
            out << categories()->item(i)->text();
        return out;
    }
    QStringList programmeNames() {
        QStringList out;
        for (int i = 0; i < programmes().rowCount(); ++i) out << programmes().text(i, 1);
        return out;
    }
    QString status() const { return window->ui().状态标签->text(); }
    // Waits until the programme list has been filled from a channel list.
    bool waitShown() {
        int shown = 0;
        const auto c = QObject::connect(&window->channelListRows(), &ChannelListRows::channelsShown,
                                        window.get(), [&shown] { ++shown; });
        const bool ok = waitUntil([&] { return shown > 0; }, 10000);
        QObject::disconnect(c);
        return ok;
    }
    void doubleClick(int position) {
        emit categories()->itemDoubleClicked(categories()->item(position));
    }
    bool logged(const QString& line) const { return site_->accessLog().contains(line); }
};

TEST_F(ChannelListWindowTest, AddedThroughTheMenuItsGroupsBecomeRowsAndTheLockedChannelPlays) {
    const QString address = site_->url("/iptv/index.m3u");
    ts.dialogs->answerInput(address);
    window->shell().commands().run(MenuCommand::AddChannelList);
    ASSERT_EQ(ts.dialogs->asked().size(), 1);
    EXPECT_EQ(ts.dialogs->asked()[0].input.title, "QUORVI网络电影电视-添加频道列表");
    ASSERT_TRUE(waitShown()) << status().toStdString();

    // Groups in first-appearance order after the designed categories, the
    // first one chosen and listed.
    EXPECT_EQ(rowsAfterDesigned(),
              (QStringList{"★新闻", "★综合", "★体育", "★广播", "★ 我的收藏", "★ 最近观看"}));
    EXPECT_EQ(categories()->item(kDesignedStreamRows)->toolTip(), "index");
    EXPECT_EQ(categories()->currentRow(), kDesignedStreamRows);
    EXPECT_EQ(programmeNames(), (QStringList{"演示新闻台", "新闻直播间"}));
    EXPECT_EQ(programmes().text(0, 2), site_->url("/live/news.ts"));
    EXPECT_EQ(status(), "频道列表：2 个频道");

    // The rows being shown get their channels' logos, no higher than the
    // text (the rows keep their height), kept in the cache folder.
    const QAbstractItemModel* model = programmes().view()->model();
    const int rowHeight = programmes().view()->sizeHintForRow(0);
    EXPECT_TRUE(waitUntil(
        [&] { return !model->index(0, 1).data(Qt::DecorationRole).value<QImage>().isNull(); },
        10000))
        << site_->accessLog().join('\n').toStdString();
    const QImage logo = model->index(0, 1).data(Qt::DecorationRole).value<QImage>();
    EXPECT_LE(logo.height(), programmes().view()->fontMetrics().height());
    EXPECT_GT(logo.height(), 0);
    EXPECT_EQ(programmes().view()->sizeHintForRow(0), rowHeight);
    EXPECT_TRUE(logged("GET /iptv/logo/news.svg 200"));
    EXPECT_FALSE(QDir(data.path() + "/cache/quorvi/logos").entryList(QDir::Files).isEmpty());

    // Choosing a row writes the list's address; the relative link was resolved.
    categories()->setCurrentRow(kDesignedStreamRows + 1);
    EXPECT_EQ(window->ui().地址编辑框->text(), address);
    doubleClick(kDesignedStreamRows + 1);
    ASSERT_TRUE(waitShown());
    EXPECT_EQ(programmeNames(), QStringList{"都市频道"});
    EXPECT_EQ(programmes().text(0, 2), site_->url("/live/city.ts"));

    // The Referer-locked channel plays with its own options in the stream engine.
    doubleClick(kDesignedStreamRows + 2);
    ASSERT_TRUE(waitShown());
    ASSERT_EQ(programmeNames(), (QStringList{"体育频道", "加密体育"}));
    programmes().setCurrentRow(1);
    window->playback().activation().activate(ProgrammeActivation::StreamTv);
    EXPECT_EQ(window->windowTitle(), "QUORVI网络电影电视 V1.7  正在播放：加密体育");
    EXPECT_TRUE(window->ui().选择框3->isChecked());
    ASSERT_TRUE(waitUntil([&] { return logged("GET /iptv/locked/sport.ts 200"); }, 10000))
        << site_->accessLog().join('\n').toStdString();

    // The options held for that load only: the same link given without them
    // is refused by the server.
    window->playback().activation().activate(ProgrammeActivation::StreamTv, "again",
                                             programmes().text(1, 2));
    EXPECT_TRUE(waitUntil([&] { return logged("GET /iptv/locked/sport.ts 403"); }, 10000));
}

TEST_F(ChannelListWindowTest, TheCommandLineJudgesAnAddressByItsAnswer) {
    // Lists at addresses without a list extension, served as bytes: added and
    // shown (a provider's get.php is read as its list).
    for (const char* path :
         {"/iptv/playlist?token=demo", "/iptv/get.php?username=u&password=p&type=m3u_plus"}) {
        SCOPED_TRACE(path);
        window->takeArguments({site_->url(QString::fromLatin1(path))});
        ASSERT_TRUE(waitShown()) << status().toStdString();
        EXPECT_EQ(programmeNames(), (QStringList{"演示新闻台", "新闻直播间"}));
    }
    EXPECT_EQ(window->channelLists().lists().size(), 2);

    // An HLS playlist at an address without extension is one programme: it
    // plays in the stream section and no list is added.
    window->takeArguments({site_->url("/iptv/hls")});
    ASSERT_TRUE(waitUntil([&] { return logged("GET /live/news.ts 200"); }, 15000))
        << status().toStdString();
    EXPECT_EQ(window->windowTitle(), "QUORVI网络电影电视 V1.7  正在播放：hls");
    EXPECT_EQ(window->channelLists().lists().size(), 2);
}

TEST_F(ChannelListWindowTest, UdpAndRelayLinksOfOwnListsPlayAndASilentOneSaysSo) {
    const quint16 port = freeUdpPort();
    const quint16 silentPort = freeUdpPort();
    // A multicast group's stream, sent as unicast to loopback.
    QProcess sender;
    sender.start("ffmpeg", {"-nostdin", "-v", "error", "-re", "-stream_loop", "-1", "-i",
                            site_->root() + "/live/news.ts", "-c", "copy", "-f", "mpegts",
                            QString("udp://127.0.0.1:%1?pkt_size=1316").arg(port)});
    ASSERT_TRUE(sender.waitForStarted()) << "the UDP sender needs ffmpeg (Debian package ffmpeg)";
    const QString udp = QString("udp://@127.0.0.1:%1").arg(port);
    QTemporaryDir dir;
    QFile file(dir.filePath("isp.m3u"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QString("#EXTM3U\n#EXTINF:-1,组播\n%1\n#EXTINF:-1,转发\n%2\n#EXTINF:-1,无信号\n"
                       "udp://@127.0.0.1:%3\n")
                   .arg(udp, site_->url("/rtp/239.1.1.1:5000"))
                   .arg(silentPort)
                   .toUtf8());
    file.close();
    window->channelListRows().addAndShow(QUrl::fromLocalFile(file.fileName()));
    ASSERT_TRUE(waitShown());
    EXPECT_EQ(status(), "频道列表：3 个频道");

    MediaPlayer& player = window->playback().mediaPlayer();
    const auto play = [&](int row) {
        programmes().setCurrentRow(row);
        window->playback().activation().activate(ProgrammeActivation::StreamTv);
    };
    play(0);
    EXPECT_TRUE(waitUntil([&] { return player.playState() == PlayState::Playing; }, 15000))
        << player.playState();
    play(1);
    EXPECT_TRUE(waitUntil([&] { return logged("GET /rtp/239.1.1.1:5000 200"); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return player.playState() == PlayState::Playing; }, 15000))
        << player.playState();

    // The same udp link from elsewhere (a publisher's page) is refused.
    window->playback().activation().activate(ProgrammeActivation::StreamTv, "页面", udp);
    EXPECT_EQ(player.playState(), PlayState::Stopped);

    // Nothing arrives: stopped after the set time, and said so.
    window->playback().silenceWatch().setLimitMs(1500);
    play(2);
    EXPECT_TRUE(waitUntil([&] { return status() == " 频道 2 秒没有收到数据，已停止播放"; }, 10000))
        << status().toStdString();
    EXPECT_EQ(player.playState(), PlayState::Stopped);

    // A channel that stops sending while it plays is stopped as well.
    window->playback().silenceWatch().setLimitMs(SilentStreamWatch::kDefaultLimitMs);
    play(0);
    ASSERT_TRUE(waitUntil([&] { return player.playState() == PlayState::Playing; }, 15000))
        << player.playState();
    window->playback().silenceWatch().setLimitMs(1500);
    ASSERT_NE(status(), " 频道 2 秒没有收到数据，已停止播放");
    sender.kill();
    sender.waitForFinished();
    EXPECT_TRUE(waitUntil([&] { return status() == " 频道 2 秒没有收到数据，已停止播放"; }, 30000))
        << status().toStdString();
}

// Each channel of the forms list is served only with the headers its form
// gives: kept as a favourite and in the history, it plays the same way after
// a restart.
TEST_F(ChannelListWindowTest, ChannelsThatNeedTheirHeadersPlayFromTheStarRowsAfterARestart) {
    window->channelListRows().addAndShow(QUrl(site_->url("/iptv/forms.m3u")));
    ASSERT_TRUE(waitShown()) << status().toStdString();
    ASSERT_EQ(programmes().rowCount(), 5);
    QStringList served;  // the access log's line of each channel's good answer
    for (int row = 0; row < 5; ++row)
        served << "GET " + QUrl(programmes().text(row, 2)).path() + " 200";
    // Plays each row of the stream list and waits for its channel's answer.
    auto playEach = [&](const char* from) {
        for (int row = 0; row < 5; ++row) {
            SCOPED_TRACE(from + (" row " + std::to_string(row)));
            const qsizetype before = site_->accessLog().count(served[row]);
            programmes().setCurrentRow(row);
            window->playback().activation().activate(ProgrammeActivation::StreamTv);
            EXPECT_TRUE(
                waitUntil([&] { return site_->accessLog().count(served[row]) > before; }, 10000))
                << site_->accessLog().join('\n').toStdString();
        }
    };
    playEach("the list");
    Favourites& favourites = window->library().favourites();
    for (int row = 0; row < 5; ++row) favourites.toggle(1, favourites.entryAt(1, row));

    close();
    open();
    for (const QString& caption : {kFavouritesRowText, kRecentRowText}) {
        const QList<QListWidgetItem*> found = categories()->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        emit categories()->itemDoubleClicked(found.first());
        ASSERT_EQ(programmes().rowCount(), 5) << caption.toStdString();
        // The history is newest first: its rows in the list's order again.
        if (caption == kRecentRowText) std::reverse(served.begin(), served.end());
        playEach(caption.toUtf8().constData());
    }
}

TEST_F(ChannelListWindowTest, AFailingAddressKeepsTheSavedCopyAcrossRestarts) {
    QTemporaryDir root;
    QFile list(root.filePath("home.m3u"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(
        "#EXTM3U\n#EXTINF:-1,One\nhttp://127.0.0.1:9/1.ts\n#EXTINF:-1,Two\n"
        "http://127.0.0.1:9/2.ts\n");
    list.close();
    auto own = std::make_unique<DemoSite>(root.path());
    ASSERT_TRUE(own->isRunning()) << own->error().toStdString();
    const QString address = own->url("/home.m3u");

    window->channelListRows().addAndShow(QUrl(address));
    ASSERT_TRUE(waitShown()) << status().toStdString();
    EXPECT_EQ(addedRows(), QStringList{"★home"});
    window->channelLists().waitForWrites();

    // The address stops answering: 刷新 keeps the entries and says so.
    own.reset();
    window->ui().按钮6->click();
    ASSERT_TRUE(waitShown());
    EXPECT_EQ(programmeNames(), (QStringList{"One", "Two"}));
    EXPECT_EQ(status(), "无法连接频道列表的地址，正在显示保存的副本");

    // A new run shows the kept row and reads the saved copy.
    close();
    open();
    EXPECT_EQ(addedRows(), QStringList{"★home"});
    doubleClick(kDesignedStreamRows);
    ASSERT_TRUE(waitShown());
    EXPECT_EQ(programmeNames(), (QStringList{"One", "Two"}));

    // Removal asks first; "否" keeps the list, "是" removes it and its copy.
    ts.dialogs->answerMessage(MsgResult::No);
    window->channelListRows().remove(categories()->item(kDesignedStreamRows));
    EXPECT_EQ(addedRows(), QStringList{"★home"});
    ts.dialogs->answerMessage(MsgResult::Yes);
    window->channelListRows().remove(categories()->item(kDesignedStreamRows));
    EXPECT_TRUE(addedRows().isEmpty());
    EXPECT_EQ(ts.dialogs->messages().last().text, "确定删除频道列表“home”吗？");
    window->channelLists().waitForWrites();
    EXPECT_TRUE(QDir(data.filePath("quorvi/channel-lists")).entryList(QDir::Files).isEmpty());
}

TEST_F(ChannelListWindowTest, BadInputAddsNothingAndSaysWhy) {
    const struct {
        QString address;
        const char* status;
    } cases[] = {
        {site_->url("/mmszhongyang.html"), "地址返回的是网页，不是频道列表"},
        {site_->url("/iptv/missing.m3u"), "频道列表下载失败（HTTP 404）"},
        {site_->url("/iptv/big.m3u?entries=0"), "频道列表里没有频道"},
        {"ftp://127.0.0.1/list.m3u", "只能打开 http/https 地址或本地文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        window->channelListRows().addAndShow(QUrl(c.address));
        EXPECT_TRUE(waitUntil([&] { return status() == QString::fromUtf8(c.status); }, 10000))
            << status().toStdString();
    }
    EXPECT_TRUE(addedRows().isEmpty());
    EXPECT_TRUE(window->channelLists().lists().isEmpty());

    // A list of only unplayable entries is shown and reported.
    QTemporaryDir dir;
    QFile file(dir.filePath("local.m3u"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#EXTM3U\n#EXTINF:-1,Passwords\n/etc/passwd\n#EXTINF:-1,Script\njavascript:x\n");
    file.close();
    window->channelListRows().addAndShow(QUrl::fromLocalFile(file.fileName()));
    ASSERT_TRUE(waitShown());
    EXPECT_EQ(programmeNames(), (QStringList{"Passwords", "Script"}));
    EXPECT_EQ(status(), "频道列表里没有可播放的频道");
}

}  // namespace
}  // namespace quorvi::test

namespace quorvi::test {
namespace {

// A channel the list gives several times plays on: its row shows it once,
// and a source that answers 503 or stalls is left for the next one.
TEST_F(ChannelListWindowTest, AChannelOfSeveralSourcesSwitchesToTheOneThatPlays) {
    window->channelListRows().addAndShow(QUrl(site_->url("/iptv/sources.m3u")));
    ASSERT_TRUE(waitShown()) << status().toStdString();
    ASSERT_EQ(programmeNames(), (QStringList{"多线路台", "合并台", "无信号台"}));
    const QAbstractItemModel* model = programmes().view()->model();
    EXPECT_EQ(model->index(0, 1).data(Qt::ToolTipRole).toString(), "(3 条线路)");
    EXPECT_EQ(model->index(1, 1).data(Qt::ToolTipRole).toString(), "(3 条线路)");

    SourceSwitcher& switcher = window->sourceSwitcher();
    switcher.setStallMs(2000);
    switcher.setRetryMs(200);
    QStringList texts;
    QObject::connect(window->ui().状态标签, &QLineEdit::textChanged, window.get(),
                     [&texts](const QString& t) { texts << t; });
    const auto played = [&](const char* source) {
        return site_->accessLog().filter(QString::fromLatin1(source)).size();
    };

    // 503, then a few seconds of picture and nothing more, then one that plays.
    programmes().setCurrentRow(0);
    window->playback().activation().activate(ProgrammeActivation::StreamTv);
    ASSERT_TRUE(waitUntil([&] { return logged("GET /iptv/source/good.ts 200"); }, 30000))
        << texts.join('\n').toStdString();
    ASSERT_TRUE(waitUntil(
        [&] { return window->playback().mediaPlayer().playState() == PlayState::Playing; }, 15000));
    EXPECT_EQ(switcher.current(), 2);
    EXPECT_EQ(window->windowTitle(), "QUORVI网络电影电视 V1.7  正在播放：多线路台");
    const qsizetype first = texts.indexOf("线路 1 中断，已切换到线路 2");
    ASSERT_GE(first, 0) << texts.join('\n').toStdString();
    EXPECT_GT(texts.indexOf("线路 2 中断，已切换到线路 3", first), first);
    EXPECT_EQ(played("/iptv/source/stall.ts 200"), 1);
    // Watched once, on the source that plays.
    const std::vector<LibraryEntry> watched = window->library().store().history(1);
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0].link, site_->url("/iptv/source/good.ts"));

    // Every source failing ends in bounded rounds with the stated message.
    programmes().setCurrentRow(2);
    window->playback().activation().activate(ProgrammeActivation::StreamTv);
    ASSERT_TRUE(waitUntil([&] { return status() == "所有线路都无法播放"; }, 30000))
        << texts.join('\n').toStdString();
    EXPECT_EQ(played("/iptv/source/down.ts?a 503"), SourceSwitcher::kRounds);
    EXPECT_EQ(played("/iptv/source/down.ts?b 503"), SourceSwitcher::kRounds);
    EXPECT_GE(texts.filter("秒后重试").size(), SourceSwitcher::kRounds - 1);

    // After a restart the channel starts with the source that played.
    window.reset();
    open();
    ASSERT_EQ(rowsAfterDesigned().value(0), "★多线路");
    doubleClick(kDesignedStreamRows);
    ASSERT_TRUE(waitShown());
    const qsizetype good = played("/iptv/source/good.ts 200");
    programmes().setCurrentRow(0);
    window->playback().activation().activate(ProgrammeActivation::StreamTv);
    EXPECT_EQ(window->sourceSwitcher().current(), 2);
    ASSERT_TRUE(waitUntil([&] { return played("/iptv/source/good.ts 200") > good; }, 15000));
    EXPECT_EQ(window->windowTitle(), "QUORVI网络电影电视 V1.7  正在播放：多线路台");
}

// "合并相同频道": the same channel in another kept list (its id in other
// case) is a further source; turned off, each list keeps its own.
TEST_F(ChannelListWindowTest, TheSameChannelInAnotherListIsAFurtherSource) {
    window->channelListRows().addAndShow(QUrl(site_->url("/iptv/sources.m3u")));
    ASSERT_TRUE(waitShown()) << status().toStdString();
    window->channelListRows().addAndShow(QUrl(site_->url("/iptv/sources2.m3u")));
    ASSERT_TRUE(waitShown()) << status().toStdString();
    ASSERT_EQ(programmeNames(), (QStringList{"多线路台", "别处台"}));
    const QAbstractItemModel* model = programmes().view()->model();
    EXPECT_EQ(model->index(0, 1).data(Qt::ToolTipRole).toString(), "(4 条线路)");
    QStringList links;
    for (const Channel& c : window->channelListRows().sourcesOf(0)) links << c.link;
    EXPECT_EQ(links,
              (QStringList{site_->url("/iptv/source/good.ts?elsewhere"),
                           site_->url("/iptv/source/down.ts"), site_->url("/iptv/source/stall.ts"),
                           site_->url("/iptv/source/good.ts")}));
    EXPECT_TRUE(window->channelListRows().sourcesOf(1).empty());

    QMenu* menu = window->shell().menus().contextMenu();
    emit menu->aboutToShow();
    const QList<QAction*> actions = menu->actions();
    const auto merge = std::find_if(actions.begin(), actions.end(),
                                    [](QAction* a) { return a->text() == "合并相同频道"; });
    ASSERT_NE(merge, actions.end());
    EXPECT_TRUE((*merge)->isChecked());
    (*merge)->trigger();
    emit menu->aboutToShow();
    EXPECT_FALSE((*merge)->isChecked());
    window->channelListRows().addAndShow(QUrl(site_->url("/iptv/sources2.m3u")));
    ASSERT_TRUE(waitShown()) << status().toStdString();
    EXPECT_TRUE(window->channelListRows().sourcesOf(0).empty());
    EXPECT_TRUE(model->index(0, 1).data(Qt::ToolTipRole).toString().isEmpty());
}

// A recording of a channel follows it to its next source in a new file (the
// switcher opens the next source as it does when one fails).
TEST_F(ChannelListWindowTest, ARecordingFollowsItsChannelToTheNextSource) {
    QFile list(data.path() + "/follow.m3u");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(("#EXTM3U\n#EXTINF:-1,跟录台\n" + site_->url("/iptv/source/good.ts?first") +
                "\n#EXTINF:-1,跟录台\n" + site_->url("/iptv/source/good.ts?second") + "\n")
                   .toUtf8());
    list.close();
    window->channelListRows().addAndShow(QUrl::fromLocalFile(list.fileName()));
    ASSERT_TRUE(waitShown()) << status().toStdString();
    SourceSwitcher& switcher = window->sourceSwitcher();
    StreamRecorder& recorder = window->recording().recorder();
    QSignalSpy stopped(&recorder, &StreamRecorder::stopped);
    const auto playing = [&] {
        return window->playback().mediaPlayer().playState() == PlayState::Playing;
    };

    programmes().setCurrentRow(0);
    window->playback().activation().activate(ProgrammeActivation::StreamTv);
    ASSERT_TRUE(waitUntil(playing, 15000));
    ASSERT_EQ(switcher.current(), 0);
    window->recording().toggle();
    ASSERT_TRUE(recorder.isRecording()) << recorder.error().toStdString();
    const QString first = recorder.currentFile();
    ASSERT_FALSE(first.isEmpty());

    switcher.choose(1);
    ASSERT_TRUE(waitUntil([&] { return logged("GET /iptv/source/good.ts?second 200"); }, 15000));
    ASSERT_TRUE(waitUntil(playing, 15000));
    // Recorded on, in a file of its own.
    ASSERT_TRUE(waitUntil(
        [&] {
            const QString now = recorder.currentFile();
            return !now.isEmpty() && now != first;
        },
        10000));
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(stopped.count(), 0);
    window->recording().toggle();
    EXPECT_FALSE(recorder.isRecording());
}

}  // namespace
}  // namespace quorvi::test
