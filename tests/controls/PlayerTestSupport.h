#pragma once
#include <gtest/gtest.h>

#include <QLibrary>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "MediaServer.h"
#include "controls/Component.h"
#include "controls/mediaplayer/MediaPlayerControl.h"
#include "controls/mpv/MpvOptions.h"
#include "platform/Registry.h"
#include "support/InstalledComponents.h"
#include "support/QuietPlayer.h"
#include "support/TestServices.h"

namespace quorvi::test {

// The P2P player module of the built program's controls folder.
inline QString p2pModuleFile() {
    return installedControlsFolder() + u'/' + kP2pPlayerFileName;
}

// Loads the P2P player module into `library` and takes the module's
// description from its entry point; a failure says what went wrong.
inline ::testing::AssertionResult loadP2pModule(QLibrary& library,
                                                const QuorviComponentModule*& module) {
    library.setFileName(p2pModuleFile());
    if (!library.load())
        return ::testing::AssertionFailure() << library.errorString().toStdString();
    auto entry = reinterpret_cast<const QuorviComponentModule* (*)()>(
        library.resolve("quorvi_component_module"));
    if (!entry) return ::testing::AssertionFailure() << "no quorvi_component_module entry";
    module = entry();
    if (!module) return ::testing::AssertionFailure() << "the entry gave no module";
    return ::testing::AssertionSuccess();
}

// Every event a media-player control raises, in order, as "o8", "p9", ...
class EventLog {
  public:
    explicit EventLog(MediaPlayerControl* c) {
        QObject::connect(c, &MediaPlayerControl::openStateChange, c,
                         [this](int s) { events.push_back("o" + std::to_string(s)); });
        QObject::connect(c, &MediaPlayerControl::playStateChange, c,
                         [this](int s) { events.push_back("p" + std::to_string(s)); });
    }
    std::vector<std::string> events;
    std::vector<std::string> take() {
        auto out = std::move(events);
        events.clear();
        return out;
    }
};

// A host widget as MainWindow has one, with a media player inside.
struct MediaPlayerRig {
    explicit MediaPlayerRig(MpvOptions options = testPlayerOptions()) {
        host = std::make_unique<QWidget>();
        host->resize(320, 240);
        instance = createMediaPlayer(host.get(), options);
        control = qobject_cast<MediaPlayerControl*>(instance.widget);
        log = std::make_unique<EventLog>(control);
    }
    bool waitForPlayState(int state, int timeoutMs = 15000) {
        return waitUntil([&] { return control->playState() == state; }, timeoutMs);
    }
    std::unique_ptr<QWidget> host;
    ComponentInstance instance;
    MediaPlayerControl* control = nullptr;
    std::unique_ptr<EventLog> log;
};

}  // namespace quorvi::test
