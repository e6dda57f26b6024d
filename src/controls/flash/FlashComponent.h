#pragma once
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>

#include "controls/Component.h"
#include "controls/Dispatch.h"
#include "controls/flash/FlvMovie.h"

namespace quorvi {

// The stream player a movie plays through, with the widget showing its picture.
struct FlvStage {
    QWidget* video = nullptr;  // child of the stage, filling it
    std::unique_ptr<FlvStreamBackend> backend;
};
using FlvStageFactory = std::function<FlvStage(QWidget* stage)>;

// The Flash replacement control: a black stage that runs a player movie
// loaded with a put of `Movie`, and the Flash control's members by name.
//
// Members: put `Movie` (path) loads the movie file there (no file or not a
// movie: no movie; every variable write then does nothing and every call
// answers empty text); `setVariable` as a put of {name, value} or a call
// `SetVariable`/`setVariable` (name, value) writes a movie variable;
// `CallFunction` (request XML) answers the movie's "<string>…</string>";
// `GetVariable` answers empty text (the movie's variables are write-only);
// `ReadyState` 4 and `PercentLoaded` 100 with a movie, 0 without;
// `TotalFrames` and `CurrentFrame` 1 and 0 with a movie; `IsPlaying` and
// `Playing` whether a movie is loaded and not stopped by `Playing` false;
// `FlashVersion` 0x0A000000; `FrameLoaded` true with a movie. Every other
// property returns what was last put (or an invalid value: 0, false, empty).
// Event: `stateChange()` whenever the movie's play state or stream status
// changes, so a host need not poll a stream that is at rest.
class FlashComponent : public QWidget {
    Q_OBJECT
  public:
    FlashComponent(QWidget* host, FlvStageFactory stageFactory);
    ~FlashComponent() override;

    QVariant get(const QString& member);
    void put(const QString& member, const QVariant& value);
    QVariant call(const QString& member, const QVariantList& args = {});

    // Creates the control inside `host`: the stage widget and its by-name
    // interface (which acts as an empty object once the stage is gone).
    static ComponentInstance create(QWidget* host, FlvStageFactory stageFactory);

    FlvMovie* movie() const { return movie_.get(); }

  signals:
    // The movie's play state or stream status (its answers to the external
    // calls qbfzt and flvbfzt) may have changed, or another movie was loaded.
    void stateChange();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void loadMovie(const QString& path);
    void setVariable(const QString& name, const QString& value);

    FlvStageFactory stageFactory_;
    FlvStage stage_;
    std::unique_ptr<FlvMovie> movie_;
    QVariantMap properties_;
};

}  // namespace quorvi
