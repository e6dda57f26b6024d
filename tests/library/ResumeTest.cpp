// Films and local files continue where they were left: the rules on a
// recording P2P control, then the demo site's film through the P2P engine
// of the real MainWindow.

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "LibraryFixture.h"
#include "catalogue/Catalogue.h"
#include "catalogue/ProgrammeList.h"
#include "controls/Clsid.h"
#include "hosting/QvodControl.h"
#include "library/LibraryStore.h"
#include "library/ResumePoints.h"
#include "library/StripNotice.h"
#include "playback/LocalFiles.h"
#include "playback/P2pMonitor.h"
#include "playback/Playback.h"
#include "playback/ProgrammeActivation.h"
#include "playback/Transport.h"
#include "support/DemoSiteSuite.h"
#include "support/InstalledComponents.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

TEST(ResumeRulesTest, KeptFromThirtySecondsInUntilTheLastFivePercent) {
    const struct {
        int seconds, duration;
        bool kept;
    } cases[] = {{29, 1000, false}, {30, 1000, true}, {949, 1000, true}, {950, 1000, false},
                 {30, 0, false},    {60, 120, true},  {114, 120, false}, {113, 120, true}};
    for (const auto& c : cases)
        EXPECT_EQ(ResumePoints::worthKeeping(c.seconds, c.duration), c.kept)
            << c.seconds << " of " << c.duration;
    EXPECT_EQ(resumeTimeText(0), "0:00:00");
    EXPECT_EQ(resumeTimeText(3725), "1:02:05");
    EXPECT_EQ(resumeTimeText(36000), "10:00:00");
}

class ResumeFollowTest : public ::testing::Test {
  protected:
    ResumeFollowTest() {
        qvod.Create(&strip, 0, 0, 0, 0);
        log->calls.clear();
    }
    void player(const QString& url, int state, int position, int duration) {
        log->answers["p2p URL"] = url;
        log->answers["p2p PlayState"] = state;
        log->answers["p2p Currentpos"] = position;
        log->answers["p2p Duration"] = duration;
        resume.tick();
    }

    std::shared_ptr<EngineLog> log = std::make_shared<EngineLog>();
    QTemporaryDir dir;
    LibraryStore store{dir.filePath("library.db")};
    QWidget strip;
    QvodControl qvod{recordingEngines(log)};
    QTimer monitor;
    StripNotice notice{&strip};
    ResumePoints resume{store, qvod, &monitor, notice};
};

TEST_F(ResumeFollowTest, LeftFilmContinuesAndOneWatchedToTheEndIsForgotten) {
    const QString film = "http://127.0.0.1/film.mp4";
    player(film, 3, 100, 1000);
    EXPECT_EQ(store.position(film), 100);  // kept while it plays
    player(film, 3, 105, 1000);
    player(film, 0, 0, 0);  // stopped: the last position read is kept
    EXPECT_EQ(store.position(film), 105);
    EXPECT_EQ(log->calls, QStringList());

    // Started again: it continues there once it is open.
    player(film, 1, 0, 0);
    EXPECT_EQ(log->calls, QStringList());
    // Left before it opened: the kept position stays.
    player("/home/u/其他.mkv", 1, 0, 0);
    EXPECT_EQ(store.position(film), 105);
    player(film, 1, 0, 0);
    player(film, 3, 0, 1000);
    EXPECT_EQ(log->calls, (QStringList{"p2p put Currentpos=105"}));
    EXPECT_EQ(notice.label()->text(), "从 0:01:45 继续播放");
    EXPECT_TRUE(notice.label()->isVisibleTo(&strip));
    EXPECT_EQ(notice.timer().interval(), 3000);
    EXPECT_TRUE(notice.timer().isActive());
    notice.timer().stop();
    notice.hide();

    // Watched to the end, then another medium: forgotten.
    player(film, 3, 990, 1000);
    player("/home/u/其他.mkv", 3, 0, 500);
    EXPECT_EQ(store.position(film), std::nullopt);
    // Home: the medium playing from its beginning, and nothing kept.
    player("/home/u/其他.mkv", 3, 200, 500);
    EXPECT_EQ(store.position("/home/u/其他.mkv"), 200);
    log->calls.clear();
    resume.fromStart();
    EXPECT_EQ(log->calls, (QStringList{"p2p put Currentpos=0"}));
    EXPECT_EQ(store.position("/home/u/其他.mkv"), std::nullopt);

    // The same medium started again (a double-click on the film playing):
    // it continues where it was, not from the position the restart reads.
    player("/home/u/其他.mkv", 3, 300, 500);
    resume.started();
    EXPECT_EQ(store.position("/home/u/其他.mkv"), 300);
    log->calls.clear();
    player("/home/u/其他.mkv", 3, 0, 500);
    EXPECT_EQ(log->calls, (QStringList{"p2p put Currentpos=300"}));
}

// The demo site's film (120 s) through the installed P2P player.
class FilmResumeTest : public DemoSiteSuite {
  protected:
    void SetUp() override {
        DemoSiteSuite::SetUp();
        if (HasFatalFailure()) return;
        qputenv("XDG_DATA_HOME", folder.path().toLocal8Bit());
        qputenv("QUORVI_MPV_AO", "null");
        qputenv("QUORVI_MPV_VO", "null");
        ts.services.settings.siteBase = site_->baseUrl();
        ts.services.components = installedComponents();
        open();
    }
    void TearDown() override {
        if (state) state->qvodControl.Stop();
        window.reset();
        state.reset();
    }
    void open() {
        window.reset();
        state = std::make_unique<GlobalState>(ts.services.components);
        window = std::make_unique<MainWindow>(ts.services, *state);
        window->show();
        window->playback().createFlvControl();
        window->playback().createP2pHost();
        window->playback().prepareMediaPlayer();
        state->normalMode = 1;
    }
    void playFilm() {
        ProgrammeList& list = window->catalogue().programmeList(Section::Films);
        list.fill({{"风暴来临", link}});
        list.setCurrentRow(0);
        window->playback().activation().activate(ProgrammeActivation::Films);
    }
    QvodControl& qvod() { return state->qvodControl; }
    QLabel* notice() { return window->library().notice().label(); }

    QTemporaryDir folder;
    TestServices ts;
    std::unique_ptr<GlobalState> state;
    std::unique_ptr<MainWindow> window;
    QString link = site_ ? site_->url("/media/film/storm.mp4") : QString();
};

TEST_F(FilmResumeTest, FilmLeftAtOneMinuteContinuesThereAfterARestartAndHomeStartsOver) {
    ASSERT_TRUE(ts.services.components->isRegistered(kQvodPlayerClsid)) << "P2P module not built";
    playFilm();
    ASSERT_TRUE(waitUntil([&] { return qvod().PlayState() == 3 && qvod().Duration() > 0; }, 30000))
        << qvod().PlayState();
    qvod().Currentpos(60);
    ASSERT_TRUE(waitUntil([&] { return qvod().Currentpos() >= 61; }, 20000)) << qvod().Currentpos();
    // Stopped: the monitor's next tick reads the stop and the position is kept.
    window->playback().transport().Stop();
    ASSERT_TRUE(waitUntil([&] { return !window->ui().快播时钟->isActive(); }, 10000));
    const std::optional<int> kept = window->library().store().position(link);
    ASSERT_TRUE(kept.has_value());
    EXPECT_GE(*kept, 60);
    EXPECT_LE(*kept, 75);

    // The program starts again and the film is played again.
    open();
    playFilm();
    ASSERT_TRUE(waitUntil([&] { return notice()->isVisible(); }, 30000));
    EXPECT_EQ(notice()->text(), "从 " + resumeTimeText(*kept) + " 继续播放");
    EXPECT_TRUE(waitUntil([&] { return qvod().Currentpos() >= *kept; }, 20000))
        << qvod().Currentpos();
    // The strip's own label: the monitor's texts go to the status label.
    EXPECT_NE(window->ui().状态标签->text(), notice()->text());

    // Home, with the focus on the video area.
    window->activateWindow();
    window->ui().遮掩标签->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(window->ui().遮掩标签, Qt::Key_Home);
    EXPECT_TRUE(waitUntil([&] { return qvod().Currentpos() < 10; }, 20000)) << qvod().Currentpos();
    EXPECT_EQ(window->library().store().position(link), std::nullopt);
}

TEST_F(FilmResumeTest, LocalFileContinuesWhereItWasLeftForAnotherProgramme) {
    ASSERT_TRUE(ts.services.components->isRegistered(kQvodPlayerClsid)) << "P2P module not built";
    const QString file = DemoSite::generatedRoot() + "/media/film/storm.mp4";
    ASSERT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    ts.dialogs->answerFile(file);
    window->playback().localFiles().OpenLocalFile();
    ASSERT_TRUE(waitUntil([&] { return qvod().PlayState() == 3 && qvod().Duration() > 0; }, 30000));
    qvod().Currentpos(45);
    ASSERT_TRUE(waitUntil([&] { return qvod().Currentpos() >= 46; }, 20000));
    // Left for a film of the catalogue.
    playFilm();
    ASSERT_TRUE(
        waitUntil([&] { return window->library().store().position(file).has_value(); }, 10000));
    EXPECT_GE(*window->library().store().position(file), 45);
    ts.dialogs->answerFile(file);
    window->playback().localFiles().OpenLocalFile();
    ASSERT_TRUE(waitUntil([&] { return notice()->text().startsWith("从 0:00:4"); }, 30000))
        << notice()->text().toStdString() << " state " << qvod().PlayState() << " at "
        << qvod().Currentpos() << " of " << qvod().Duration() << " monitor "
        << window->ui().快播时钟->isActive() << " " << qvod().URL().toStdString();
    EXPECT_TRUE(waitUntil([&] { return qvod().Currentpos() >= 45; }, 20000));
}

}  // namespace
