// Playback with the real engines on libmpv against the demo site: a stream
// programme in the media player and a film and a local file in the P2P
// player reach their playing texts through activation, events and timers.

#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

#include "app/MainUi.h"
#include "app/PlaybackUnitsFromUi.h"
#include "controls/Clsid.h"
#include "controls/ComponentRegistry.h"
#include "controls/mediaplayer/MediaPlayerControl.h"
#include "hosting/QvodControl.h"
#include "platform/CommonDialog.h"
#include "platform/ui/SizeLimiter.h"
#include "playback/FlvPlayer.h"
#include "playback/LocalFiles.h"
#include "playback/Playback.h"
#include "playback/ProgrammeActivation.h"
#include "playback/Transport.h"
#include "support/DemoSiteSuite.h"
#include "support/InstalledComponents.h"
#include "support/QuietPlayer.h"
#include "support/TestServices.h"

namespace quorvi::test {
namespace {

// Builds the design main window with the real installed engines and a Playback over them. It
// records every text that 状态标签 takes in statusTexts, so a test can find a text that was
// overwritten before it looked.
class EnginesIntegrationTest : public DemoSiteSuite {
  protected:
    void SetUp() override {
        DemoSiteSuite::SetUp();
        // If the base set-up failed fatally (for example, the demo site did not start), nothing is
        // built. TearDown copes with that because qvod stays null.
        if (HasFatalFailure()) return;
        // The frame size is subtracted so the outer window is 928×510, the size the video-area
        // rows use.
        window.resize(928 - SizeLimiter::kFrameWidth, 510 - SizeLimiter::kFrameHeight);
        ui = buildMainWindowDesign(&window);
        flv = std::make_unique<FlvPlayer>(components);
        qvod = std::make_unique<QvodControl>(components);
        dialog = std::make_unique<CommonDialog>(*ts.dialogs);
        playback = std::make_unique<Playback>(
            playbackUnits(ui), *flv, *qvod,
            PlaybackServices{
                *ts.services.registry, *ts.shell, ts.services.settings.p2pDownloadPage,
                [](QWidget* host) { return createMediaPlayer(host, testPlayerOptions()); },
                *ts.dialogs, *dialog});
        // The FLV control, the P2P host and the media player all exist before any activation,
        // since each engine start parks or stops the others.
        playback->createFlvControl();
        playback->createP2pHost();
        playback->prepareMediaPlayer();
        // Each programme list gets its own empty model, parented to the list, so programme() can
        // append rows to it.
        for (QTreeView* list : {ui.节目列表框, ui.节目列表框流媒体, ui.节目列表框电影})
            list->setModel(new QStandardItemModel(list));
        QObject::connect(ui.状态标签, &QLineEdit::textChanged,
                         [this](const QString& t) { statusTexts << t; });
    }
    void TearDown() override {
        // The P2P player is stopped explicitly, so a film still fetching or playing does not
        // outlive the test.
        if (qvod) qvod->Stop();
    }

    // Appends a row with three columns (number, name, link) and selects its first column, so the
    // next activation plays this programme.
    void programme(QTreeView* list, const QString& name, const QString& link) {
        auto* model = static_cast<QStandardItemModel*>(list->model());
        model->appendRow(
            {new QStandardItem("1"), new QStandardItem(name), new QStandardItem(link)});
        list->setCurrentIndex(model->index(model->rowCount() - 1, 0));
    }
    // Polls until any text recorded so far satisfies match, or until timeoutMs passes.
    bool sawStatus(const std::function<bool(const QString&)>& match, int timeoutMs) {
        return waitUntil([&] { return std::any_of(statusTexts.begin(), statusTexts.end(), match); },
                         timeoutMs);
    }

    // Members are destroyed in reverse order, so playback goes before the dialog, the engines, ui
    // and window it uses.
    TestServices ts;
    std::shared_ptr<ComponentRegistry> components = installedComponents();
    QWidget window;
    MainUi ui;
    std::unique_ptr<FlvPlayer> flv;
    std::unique_ptr<QvodControl> qvod;
    std::unique_ptr<CommonDialog> dialog;
    std::unique_ptr<Playback> playback;
    QStringList statusTexts;
};

TEST_F(EnginesIntegrationTest, StreamProgrammePlaysThenBufferingTextKeepsComing) {
    const QString name = QStringLiteral("新闻综合");
    programme(ui.节目列表框流媒体, name, site_->url("/live/news.ts"));
    playback->activation().activate(ProgrammeActivation::StreamTv);
    // The exact text is a leading space, the playing prefix, then the programme name. On failure
    // every recorded text is printed, joined by " | ".
    ASSERT_TRUE(sawStatus([&](const QString& t) { return t == " 正在播放" + name; }, 30000))
        << statusTexts.join(" | ").toStdString();
    // A stream runs 流媒体实时时钟 and gives no seek bar.
    EXPECT_TRUE(ui.流媒体实时时钟->isActive());
    EXPECT_FALSE(ui.快进滑块条->isEnabled());
    // A stream buffers first: its timer keeps writing during playback.
    if (ui.流媒体缓冲时钟->isActive()) {
        // Clearing first means only buffering texts written after the playing text count.
        statusTexts.clear();
        EXPECT_TRUE(sawStatus(
            [](const QString& t) { return t.startsWith(" 正在缓冲 ") && t.contains("%  已下载 "); },
            5000));
    }
    EXPECT_TRUE(waitUntil([&] { return !ui.时间标签->text().isEmpty(); }, 5000));
}

// The FLV timers start with the stream and rest with it: the stopped text
// comes from the control's state event, not from a poll.
TEST_F(EnginesIntegrationTest, HdProgrammeReachesPlayingWithItsName) {
    // A missing Flash module fails the test rather than skipping it.
    if (!components->isRegistered(kShockwaveFlashClsid))
        FAIL()
            << "the Flash player module is missing from bin/controls (build target quorvi_flash)";
    // Before activation, neither FLV timer runs.
    EXPECT_FALSE(ui.当前播放状态->isActive());
    EXPECT_FALSE(ui.实时时钟->isActive());
    const QString name = QStringLiteral("CCTV-1 综合高清");
    programme(ui.节目列表框, name, site_->url("/media/hd/news.flv"));
    playback->activation().activate(ProgrammeActivation::HdTv);
    // 当前播放状态 starts at activation itself, before any playing text has arrived.
    EXPECT_TRUE(ui.当前播放状态->isActive());
    ASSERT_TRUE(sawStatus([&](const QString& t) { return t == "正在播放：" + name; }, 30000))
        << statusTexts.join(" | ").toStdString();
    EXPECT_TRUE(waitUntil([&] { return ui.时间标签->text().contains('/'); }, 5000));
    // The FLV host occupies exactly the computed video area.
    EXPECT_EQ(flv->flashControl().GetHostWindow()->geometry(),
              playback->engineStarts().ComputeVideoArea());
    // Pause writes its text at once and swaps the timers: 当前播放状态 stops while 实时时钟 keeps running.
    playback->transport().Pause();
    EXPECT_EQ(ui.状态标签->text(), "暂停播放：" + name);
    EXPECT_FALSE(ui.当前播放状态->isActive());
    EXPECT_TRUE(ui.实时时钟->isActive());
    flv->Stop();
    EXPECT_EQ(ui.状态标签->text(), "停止播放：" + name);
    EXPECT_FALSE(ui.当前播放状态->isActive());
    EXPECT_FALSE(ui.实时时钟->isActive());
}

TEST_F(EnginesIntegrationTest, FilmShowsDownloadAndPlayingTextWithTimes) {
    if (!components->isRegistered(kQvodPlayerClsid))
        FAIL() << "the P2P player module is missing from bin/controls (build target quorvi_p2p, "
                  "needs libtorrent-rasterbar-dev)";
    const QString name = QStringLiteral("风暴来临");
    programme(ui.节目列表框电影, name, site_->url("/media/film/storm.mp4"));
    playback->activation().activate(ProgrammeActivation::Films);
    ASSERT_TRUE(sawStatus(
        [&](const QString& t) {
            // The monitor's text is the download percentage, then "%QUORVI正在播放：" and the film
            // name.
            return t.startsWith("已下载:") && t.endsWith("%QUORVI正在播放：" + name);
        },
        30000))
        << statusTexts.join(" | ").toStdString();
    // The seek bar gets a maximum only once the player reports a duration.
    EXPECT_TRUE(waitUntil([&] { return ui.快进滑块条->maximum() > 0; }, 5000));
    EXPECT_TRUE(ui.时间标签->text().contains('/'));
    // The monitor goes on while the film plays.
    QElapsedTimer later;
    later.start();
    waitUntil([&] { return later.elapsed() > 1500; }, 3000);
    EXPECT_TRUE(ui.快播时钟->isActive()) << qvod->PlayState();
    // A time beginning "0:00:0" means less than ten seconds have played.
    EXPECT_TRUE(ui.时间标签->text().startsWith("0:00:0")) << ui.时间标签->text().toStdString();
    EXPECT_EQ(qvod->GetHostWindow()->geometry(), playback->engineStarts().ComputeVideoArea());
}

TEST_F(EnginesIntegrationTest, LocalFilePlaysInTheP2pPlayer) {
    if (!components->isRegistered(kQvodPlayerClsid))
        FAIL() << "the P2P player module is missing from bin/controls (build target quorvi_p2p, "
                  "needs libtorrent-rasterbar-dev)";
    const QString file = DemoSite::generatedRoot() + "/media/film/storm.mp4";
    ASSERT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    ts.dialogs->answerFile(file);
    playback->localFiles().OpenLocalFile();
    // Opening a local file selects 选择框2.
    EXPECT_TRUE(ui.选择框2->isChecked());
    // 3 is the play state that the monitor shows as downloaded and playing.
    EXPECT_TRUE(waitUntil([&] { return qvod->PlayState() == 3; }, 20000));
    EXPECT_TRUE(waitUntil([&] { return qvod->Currentpos() > 0; }, 10000));
    // The player's URL is the local path exactly as the dialog returned it.
    EXPECT_EQ(qvod->URL(), file);
}

TEST_F(EnginesIntegrationTest, DeadServerAndRefusedLinkStopWithoutHanging) {
    // A media link the player refuses, then a server that is not there: the
    // states end in a stop and the next programme still plays.
    programme(ui.节目列表框流媒体, "坏", "file:///etc/hostname");
    playback->activation().activate(ProgrammeActivation::StreamTv);
    // The second activation follows the first without waiting. Port 9 on the loopback address has
    // no server behind it.
    programme(ui.节目列表框流媒体, "断", "http://127.0.0.1:9/none.ts");
    playback->activation().activate(ProgrammeActivation::StreamTv);
    // Only an end text is required, not one per link.
    EXPECT_TRUE(sawStatus([](const QString& t) { return t.startsWith(" 播放结束"); }, 30000))
        << statusTexts.join(" | ").toStdString();
    // Cleared so the playing check sees only texts from the next programme.
    statusTexts.clear();
    programme(ui.节目列表框流媒体, "城市", site_->url("/live/city.ts"));
    playback->activation().activate(ProgrammeActivation::StreamTv);
    EXPECT_TRUE(sawStatus([](const QString& t) { return t == " 正在播放城市"; }, 30000))
        << statusTexts.join(" | ").toStdString();
}

}  // namespace
}  // namespace quorvi::test
