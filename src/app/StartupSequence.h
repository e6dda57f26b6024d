#pragma once

namespace quorvi {

// The steps MainWindow's start-up runs, in this order, once.
class StartupSteps {
  public:
    virtual ~StartupSteps() = default;
    virtual void addTrayIcon() = 0;
    virtual void attachSkin() = 0;
    // May show the install reminder modally; the sequence goes on after it.
    virtual void checkP2pPlayer() = 0;
    virtual void installSizeLimiter() = 0;
    virtual void createFlvControl() = 0;
    virtual void createP2pHost() = 0;
    virtual void setNormalMode() = 0;
    virtual void readScreenWidth() = 0;
    virtual void prepareMediaPlayer() = 0;
    // Version check and announcements; opens the advert window.
    virtual void checkVersion() = 0;
};

// The steps before the window is first shown: none of them makes a web view,
// a player or a download.
inline void runStartupBeforeShow(StartupSteps& steps) {
    steps.addTrayIcon();
    steps.attachSkin();
    steps.checkP2pPlayer();
    steps.installSizeLimiter();
}

// The rest, right after the first show: the players, then the downloads.
inline void runStartupAfterShow(StartupSteps& steps) {
    steps.createFlvControl();
    steps.createP2pHost();
    steps.setNormalMode();
    steps.readScreenWidth();
    steps.prepareMediaPlayer();
    steps.checkVersion();
}

inline void runStartupSequence(StartupSteps& steps) {
    runStartupBeforeShow(steps);
    runStartupAfterShow(steps);
}

}  // namespace quorvi
