#pragma once
#include <QTemporaryDir>
#include <memory>

#include "app/GlobalState.h"
#include "app/MainWindow.h"
#include "app/SectionButtons.h"
#include "playback/Playback.h"
#include "support/DemoSiteSuite.h"
#include "support/InstalledComponents.h"
#include "support/TestServices.h"

namespace quorvi::test {

// Tests of the real MainWindow against the shared demo site: the user's
// data in a folder of the test's own, the players silent, the installed
// components. open() makes the window on the stream TV section; close()
// ends it (as a quit does), and a test may open it again.
class MainWindowSuite : public DemoSiteSuite {
  protected:
    void SetUp() override {
        DemoSiteSuite::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(data.isValid());
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (data.path() + "/cache").toLocal8Bit());
        qputenv("QUORVI_MPV_AO", "null");
        qputenv("QUORVI_MPV_VO", "null");
        ts.services.settings.siteBase = site_->baseUrl();
        ts.services.components = installedComponents();
    }
    void TearDown() override { close(); }

    void open() {
        state = std::make_unique<GlobalState>(ts.services.components);
        window = std::make_unique<MainWindow>(ts.services, *state);
        window->playback().createFlvControl();
        window->playback().createP2pHost();
        window->playback().prepareMediaPlayer();
        window->sections().press(Section::StreamTv);
    }
    void close() {
        window.reset();
        state.reset();
    }

    QTemporaryDir data;
    TestServices ts;
    std::unique_ptr<GlobalState> state;
    std::unique_ptr<MainWindow> window;
};

}  // namespace quorvi::test
