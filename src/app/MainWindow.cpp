#include "app/MainWindow.h"

#include <QGuiApplication>
#include <QIcon>
#include <QOpenGLWidget>

#include "app/AppIcon.h"
#include "app/CatalogueUnits.h"
#include "app/FeatureUnits.h"
#include "app/PlaybackUnitsFromUi.h"
#include "app/SectionButtons.h"
#include "app/StartupSequence.h"
#include "app/WindowFeatureHost.h"
#include "app/WindowModes.h"
#include "app/WindowShell.h"
#include "controls/Clsid.h"
#include "controls/ComponentRegistry.h"
#include "controls/browser/QuietPage.h"
#include "features/accounts/AccountFeatures.h"
#include "features/channels/ChannelListRows.h"
#include "features/channels/SourceSwitcher.h"
#include "features/guide/GuideFeatures.h"
#include "features/guide/NowPlayingColumn.h"
#include "features/library/LibraryFeatures.h"
#include "features/recording/RecordingFeatures.h"
#include "features/viewer/ViewerFeatures.h"
#include "guide/GuideRefresher.h"
#include "guide/GuideStore.h"
#include "guide/ReminderStore.h"
#include "platform/ui/SizeLimiter.h"
#include "playback/LocalFiles.h"
#include "playback/Playback.h"
#include "playback/PlayerWindow.h"
#include "playback/ProgrammeActivation.h"
#include "playback/Transport.h"
#include "recording/RecordingScheduler.h"
#include "sources/ChannelLists.h"
#include "sources/ChannelLoadOptions.h"
#include "sources/ProviderAccounts.h"
#include "tools/GifRecorderTool.h"
#include "tools/ShutdownController.h"
#include "videosite/VideoSiteWindow.h"

namespace quorvi {

namespace {

// The viewer's switch "合并相同频道" in the viewer's store.
const QString kMergeChannelsFlag = QStringLiteral("merge-channels");

}  // namespace

// Start-up steps as this program runs them.
class MainWindow::Startup : public StartupSteps {
  public:
    explicit Startup(MainWindow& w) : w_(w) {}
    void addTrayIcon() override {
        if (w_.services_.tray) w_.services_.tray->add(appIcon(), kTrayToolTip);
    }
    void attachSkin() override { w_.shell_->attachSkin(); }
    void checkP2pPlayer() override { w_.playback_->checkP2pPlayer(); }
    void installSizeLimiter() override { SizeLimiter::install(&w_, 490, 300); }
    // Invisible until an engine start moves them into the video area.
    void createFlvControl() override { w_.playback_->createFlvControl(); }
    void createP2pHost() override { w_.playback_->createP2pHost(); }
    void setNormalMode() override { w_.state_.normalMode = 1; }
    void readScreenWidth() override {
        if (w_.services_.screen) w_.state_.startupScreenWidth = w_.services_.screen->size().width();
    }
    void prepareMediaPlayer() override { w_.playback_->prepareMediaPlayer(); }
    void checkVersion() override {
        const MainUi& ui = w_.ui_;
        GlobalState& state = w_.state_;
        w_.siteServices_->checkVersion(
            {&w_, ui.状态条1, ui.日志标签, ui.当前版本标签, ui.最新版本标签},
            [&state](const QString& version) { state.version = version; });
    }

  private:
    MainWindow& w_;
};

MainWindow::MainWindow(Services& services, GlobalState& state, QWidget* parent)
    : QWidget(parent),
      services_(services),
      state_(state),
      ui_(buildMainWindowDesign(this)),
      commonDialog_(*services.dialogs) {
    setWindowIcon(appIcon());
    move(50, 50);
    resize(928 - SizeLimiter::kFrameWidth, 510 - SizeLimiter::kFrameHeight);
    ui_.状态条1->setPartText(2, QStringLiteral("官方网站：") + services_.settings.siteHost());
    sections_ = std::make_unique<SectionButtons>(ui_, [this] { openVideoSite(); });
    siteServices_ = std::make_unique<SiteServices>(services_);
    shutdown_ = std::make_unique<ShutdownController>(
        services_, ShutdownHooks{[this] { shell_->modes().bringBack(); }, appIcon(), kTrayToolTip});
    gifRecorder_ = std::make_unique<GifRecorderTool>(services_, this);
    catalogue_ = std::make_unique<Catalogue>(catalogueUnits(ui_), services_.settings.siteBase,
                                             *services_.dialogs);
    playback_ = std::make_unique<Playback>(
        playbackUnits(ui_), state_.flvPlayer, state_.qvodControl,
        PlaybackServices{*services_.registry, *services_.shell, services_.settings.p2pDownloadPage,
                         mediaPlayerFactory(), *services_.dialogs, commonDialog_});
    shell_ = std::make_unique<WindowShell>(ui_, services_, state_, commonDialog_, *sections_);
    wireMenuCommands();
    featureHost_ = std::make_unique<WindowFeatureHost>(WindowFeatureHost::Parts{
        this, *services_.dialogs, clock(), services_.tray.get(), *shell_, *playback_});
    makeLibraryAndRecording();
    makeChannelListsAndGuide();
}

// The menus' designed entries: the tools, the publisher's pages and the
// transport.
void MainWindow::wireMenuCommands() {
    MenuCommands& menu = shell_->commands();
    menu.on(MenuCommand::TimedShutdown, [this] { shutdown_->open(); });
    menu.on(MenuCommand::GifRecorder, [this] { gifRecorder_->open(); });
    menu.on(MenuCommand::Report, [this] { siteServices_->openReport(); });
    menu.on(MenuCommand::About, [this] { siteServices_->openAbout(); });
    menu.on(MenuCommand::Sponsor, [this] { siteServices_->openSponsorPage(); });
    menu.on(MenuCommand::SkinDownload, [this] { siteServices_->openSkinDownloadPage(); });
    menu.on(MenuCommand::Play, [this] { playback_->transport().Play(); });
    menu.on(MenuCommand::Pause, [this] { playback_->transport().Pause(); });
    menu.on(MenuCommand::Stop, [this] { playback_->transport().Stop(); });
    menu.on(MenuCommand::OpenLocalFile, [this] { playback_->localFiles().OpenLocalFile(); });
}

// The library holds the programme rows' menu; recording shows its notices in
// the library's label, and its last planned recording may end the timed
// shutdown's wait.
void MainWindow::makeLibraryAndRecording() {
    library_ =
        std::make_unique<LibraryFeatures>(*featureHost_, libraryUnits(ui_, state_), *catalogue_);
    featureHost_->setRowMenu(library_->favourites());
    featureHost_->setPlayerKeys(library_->keys());
    // The channel lists' rows come later; the sources are asked for when a row plays.
    sourceSwitcher_ = std::make_unique<SourceSwitcher>(
        *featureHost_,
        [this](int row) {
            return channelListRows_ ? channelListRows_->sourcesOf(row) : std::vector<Channel>{};
        },
        ui_.状态标签);
    // Its menu entries come before the recording's, which end the menu.
    viewer_ = std::make_unique<ViewerFeatures>(*featureHost_, ui_.状态标签);
    // "合并相同频道": the same channel in the other channel lists gives further
    // sources; on unless the user turned it off.
    featureHost_->addMenuEntries(
        HostMenu::Context, {{QStringLiteral("合并相同频道"),
                             [this] {
                                 ViewerStore& store = viewer_->store();
                                 store.setFlag(kMergeChannelsFlag,
                                               !store.flag(kMergeChannelsFlag, true));
                             },
                             [this] { return viewer_->store().flag(kMergeChannelsFlag, true); }}});
    // Provider accounts beside the lists (their menu entries, too, come
    // before the recording's).
    providerAccounts_ = std::make_unique<ProviderAccounts>(ChannelLists::defaultFolder());
    accounts_ = std::make_unique<AccountFeatures>(
        *featureHost_, AccountRows::Units{ui_.流媒体地区列表框, ui_.状态标签, ui_.电影节目列表框},
        *providerAccounts_, *catalogue_);
    recording_ = std::make_unique<RecordingFeatures>(*featureHost_, libraryUnits(ui_, state_),
                                                     library_->notice(), library_->favourites());
    connect(&recording_->scheduler(), &RecordingScheduler::allEnded, this,
            [this] { shutdown_->recordingsEnded(); });
}

// The user's channel lists in the stream section and their guide: a reminder
// plays its channel as a double-click would, a programme of the schedule is
// planned for recording.
void MainWindow::makeChannelListsAndGuide() {
    channelLists_ = std::make_unique<ChannelLists>(ChannelLists::defaultFolder());
    channelListRows_ = std::make_unique<ChannelListRows>(
        ChannelListRows::Units{this, ui_.地址编辑框, ui_.状态标签, ui_.流媒体地区列表框},
        *channelLists_, *catalogue_, *services_.dialogs);
    connect(channelListRows_.get(), &ChannelListRows::streamChosen, this,
            &MainWindow::playArgumentStream);
    channelListRows_->setMergeAcrossLists(
        [this] { return viewer_->store().flag(kMergeChannelsFlag, true); });
    // A get.php address given as a list becomes an account when its
    // server's player API answers for it.
    channelListRows_->setAccountOpener(
        [this](const QUrl& address, std::function<void()> notAnAccount) {
            return accounts_->openAddress(address, std::move(notAnAccount));
        });
    guide_ = std::make_unique<GuideFeatures>(GuideFeatures::Parts{
        *featureHost_, catalogue_->programmeList(Section::StreamTv), *channelLists_,
        *channelListRows_, [this](const Reminder& r) { playReminder(r); },
        [this](const Channel& c, const Programme& p) {
            recording_->scheduleProgramme(c.name + QLatin1Char(' ') + p.title, c.link,
                                          QDateTime::fromSecsSinceEpoch(p.start),
                                          QDateTime::fromSecsSinceEpoch(p.stop), loadOptionsFor(c));
        }});
    connect(&guide_->refresher(), &GuideRefresher::problem, ui_.状态标签, &QLineEdit::setText);
    shell_->commands().on(MenuCommand::AddChannelList, [this] {
        sections_->press(Section::StreamTv);
        channelListRows_->addFromUser();
    });
}

void MainWindow::playReminder(const Reminder& r) {
    shell_->modes().bringBack();
    raise();
    activateWindow();
    sections_->press(Section::StreamTv);
    playback_->activation().activate(ProgrammeActivation::StreamTv, r.channelName, r.link,
                                     r.loadOptions);
}

NowPlayingColumn& MainWindow::nowPlaying() {
    return guide_->nowPlaying();
}

GuideRefresher& MainWindow::guideRefresher() {
    return guide_->refresher();
}

Clock& MainWindow::clock() const {
    static SystemClock system;
    return services_.clock ? *services_.clock : system;
}

MainWindow::~MainWindow() {
    // The guide's window and menu entries go before the lists they show.
    guide_.reset();
    accounts_.reset();
    // The library goes first: it keeps the film's position and leaves the
    // catalogue and the players it is wired to. A recording ends before it:
    // its notices go to the library's label.
    recording_.reset();
    viewer_.reset();
    library_.reset();
    featureHost_.reset();
}

void MainWindow::startUp() {
    startUpBeforeShow();
    startUpAfterShow();
}

void MainWindow::startUpBeforeShow() {
    if (startedBeforeShow_) return;
    startedBeforeShow_ = true;
    // The players and the web views that come after the first show draw
    // through OpenGL. A hidden OpenGL widget made now gives the window an
    // OpenGL surface from its first show; without it their arrival would make
    // Qt replace the shown window's native window (a new window id, a flicker).
    // (Only on a window system's platform; the offscreen one has no OpenGL.)
    const QString platform = QGuiApplication::platformName();
    if (platform == QStringLiteral("xcb") || platform.startsWith(QStringLiteral("wayland"))) {
        auto* surface = new QOpenGLWidget(this);
        surface->setObjectName(QStringLiteral("openGLSurface"));
        surface->setGeometry(0, 0, 0, 0);
        surface->hide();
    }
    Startup steps(*this);
    runStartupBeforeShow(steps);
}

void MainWindow::startUpAfterShow() {
    if (startedAfterShow_) return;
    startUpBeforeShow();
    startedAfterShow_ = true;
    loadStatisticsPage();
    Startup steps(*this);
    runStartupAfterShow(steps);
    // The players' hosts made by the start-up lie above the design's units;
    // the cover over the video area goes back on top, so that a playing
    // programme still gets the context menu, full screen and dragging.
    ui_.遮掩标签->raise();
    library_->startUp();
    recording_->startUp();
    emit startedUp();
}

void MainWindow::loadStatisticsPage() {
    // The hidden statistics page, the first web view: a page that raises no box.
    if (!qobject_cast<QuietPage*>(ui_.超文本浏览框1->page())) giveQuietPage(ui_.超文本浏览框1);
    ui_.超文本浏览框1->load(QUrl(services_.settings.siteBase + QStringLiteral("/tongji.html")));
}

ComponentFactory MainWindow::mediaPlayerFactory() const {
    return [components = services_.components](QWidget* host) {
        return components ? components->create(kMediaPlayerClsid, host) : ComponentInstance{};
    };
}

void MainWindow::openVideoSite() {
    if (!videoSite_)
        videoSite_ =
            new VideoSiteWindow(services_, [this](const QString& address, const QString& title) {
                playInPlayerWindow(address, title);
            });
    videoSite_->show();
    videoSite_->raise();
}

// The video-site viewer's hand-over: the player window is opened when needed
// and reused when open.
void MainWindow::playInPlayerWindow(const QString& address, const QString& title) {
    if (!playerWindow_) {
        playerWindow_ = new PlayerWindow(mediaPlayerFactory(), services_.settings.siteBase);
        library_->attachPlayerWindow(playerWindow_);
    }
    playerWindow_->show();
    playerWindow_->play(address);
    playerWindow_->setWindowTitle(title.left(kShownNameLength));
    emit playerWindowPlaying(playerWindow_);
}

}  // namespace quorvi
