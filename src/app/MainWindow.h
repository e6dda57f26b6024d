#pragma once
#include <QPointer>
#include <QWidget>
#include <memory>

#include "app/GlobalState.h"
#include "app/MainUi.h"
#include "controls/Component.h"
#include "platform/CommonDialog.h"
#include "platform/Services.h"
#include "playback/PlayerWindow.h"
#include "services/SiteServices.h"
#include "videosite/VideoSiteWindow.h"

namespace quorvi {

class AccountFeatures;
class Catalogue;
class ChannelListRows;
class SourceSwitcher;
class ChannelLists;
class GuideRefresher;
class Playback;
class SectionButtons;
class ShutdownController;
class GifRecorderTool;
class LibraryFeatures;
class GuideFeatures;
class NowPlayingColumn;
class ProviderAccounts;
class RecordingFeatures;
class ViewerFeatures;
struct Reminder;
class WindowFeatureHost;
class WindowShell;

// The main window: builds its design, hands each feature controller the units
// it works on, and runs the start-up sequence once.
class MainWindow : public QWidget {
    Q_OBJECT
  public:
    MainWindow(Services& services, GlobalState& state, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence of the created window (runs once): the steps that
    // come before the first show, then the rest (web view, players, downloads).
    void startUp();
    void startUpBeforeShow();
    void startUpAfterShow();
    // The hidden statistics page loaded (part of the start-up after the show).
    void loadStatisticsPage();

    const MainUi& ui() const { return ui_; }
    GlobalState& state() { return state_; }
    SectionButtons& sections() { return *sections_; }
    Catalogue& catalogue() { return *catalogue_; }
    // Layout, menus, tray, window modes and skins.
    WindowShell& shell() { return *shell_; }
    CommonDialog& commonDialog() { return commonDialog_; }
    VideoSiteWindow* videoSiteWindow() const { return videoSite_; }
    // The window where the video-site viewer's videos play (none until the first).
    PlayerWindow* playerWindow() const { return playerWindow_; }
    // Version check, advert, feedback, about, sponsor and skin-download pages.
    SiteServices& siteServices() { return *siteServices_; }
    void openVideoSite();
    void playInPlayerWindow(const QString& address, const QString& title);
    // The timed shutdown (menu entries "定时关机").
    ShutdownController& shutdown() { return *shutdown_; }
    GifRecorderTool& gifRecorder() { return *gifRecorder_; }
    // Engines, activation, status display, transport, P2P monitor, local files.
    Playback& playback() { return *playback_; }
    // Favourites, history, resume positions and the player keys.
    LibraryFeatures& library() { return *library_; }
    RecordingFeatures& recording() { return *recording_; }
    // Tracks, loudness and the picture's shape of what plays.
    ViewerFeatures& viewer() { return *viewer_; }
    // The user's channel lists and their rows in the stream section.
    ChannelLists& channelLists() { return *channelLists_; }
    ChannelListRows& channelListRows() { return *channelListRows_; }
    SourceSwitcher& sourceSwitcher() { return *sourceSwitcher_; }
    // The user's provider accounts and their rows in the stream section.
    ProviderAccounts& providerAccounts() { return *providerAccounts_; }
    AccountFeatures& accounts() { return *accounts_; }
    // The programme guide: the column "正在播出", "节目单" and reminders.
    GuideFeatures& guide() { return *guide_; }
    NowPlayingColumn& nowPlaying();
    // Reads the lists' programme guides; guideChanged() after new programmes.
    GuideRefresher& guideRefresher();

    // A command-line argument: a channel list file is added and shown; a
    // media file plays as "打开本地文件" plays it; an http/https address is
    // judged by its answer (ChannelListRows::openAddress): a list is added
    // and shown, a stream plays in the media-player engine, as do rtmp, rtsp
    // and the like.
    void openArgument(const QString& argument);
    // Arguments handed over by a later start: the window comes to the front.
    void takeArguments(const QStringList& arguments);

  signals:
    // The players, web views and downloads of the start-up are made (once).
    void startedUp();
    // PlayerWindow was given an address to play.
    void playerWindowPlaying(quorvi::PlayerWindow* window);

  private:
    class Startup;
    void wireMenuCommands();
    void makeLibraryAndRecording();
    void makeChannelListsAndGuide();
    void playReminder(const Reminder& reminder);
    void playArgumentStream(const QString& link);
    ComponentFactory mediaPlayerFactory() const;
    Clock& clock() const;

    Services& services_;
    GlobalState& state_;
    MainUi ui_;
    CommonDialog commonDialog_;
    std::unique_ptr<SectionButtons> sections_;
    std::unique_ptr<SiteServices> siteServices_;
    std::unique_ptr<ShutdownController> shutdown_;
    std::unique_ptr<GifRecorderTool> gifRecorder_;
    std::unique_ptr<Catalogue> catalogue_;
    std::unique_ptr<WindowShell> shell_;
    std::unique_ptr<Playback> playback_;
    std::unique_ptr<WindowFeatureHost> featureHost_;
    std::unique_ptr<LibraryFeatures> library_;
    std::unique_ptr<RecordingFeatures> recording_;
    std::unique_ptr<ViewerFeatures> viewer_;
    std::unique_ptr<ChannelLists> channelLists_;
    std::unique_ptr<ChannelListRows> channelListRows_;
    std::unique_ptr<SourceSwitcher> sourceSwitcher_;
    std::unique_ptr<GuideFeatures> guide_;
    std::unique_ptr<ProviderAccounts> providerAccounts_;
    std::unique_ptr<AccountFeatures> accounts_;
    QPointer<VideoSiteWindow> videoSite_;
    QPointer<PlayerWindow> playerWindow_;
    bool startedBeforeShow_ = false;
    bool startedAfterShow_ = false;
};

}  // namespace quorvi
