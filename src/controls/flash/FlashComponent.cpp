/*
 * A widget stage that loads a player-movie file when `Movie` is put, builds its stream stage from
 * the factory on the first usable movie, and answers the Flash control's members by name.
 * `loadMovie` always detaches the backend's listener before dropping the old movie and attaches
 * the new movie only once it is built. `stateChange` fires when a movie appears or goes away, and
 * the movie's own `stateChanged` is forwarded to it. Members that get and call do not answer
 * themselves fall back to `properties_`, which holds every value put.
 */
#include "controls/flash/FlashComponent.h"

#include <QColor>
#include <QPalette>
#include <QPointer>
#include <QResizeEvent>

#include "controls/flash/MovieFile.h"

namespace quorvi {

FlashComponent::FlashComponent(QWidget* host, FlvStageFactory stageFactory)
    : QWidget(host), stageFactory_(std::move(stageFactory)) {
    setObjectName(QStringLiteral("FlashStage"));
    // The stage shows black until a movie's `background` setting replaces the window color.
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    // Fills the host at creation; later sizes reach only the video child, through resizeEvent.
    if (host) setGeometry(host->rect());
}

namespace {
// The by-name interface of a stage, empty once the stage widget is destroyed.
class FlashDispatch : public Dispatch {
  public:
    explicit FlashDispatch(FlashComponent* stage) : stage_(stage) {}
    QVariant get(const QString& member) override {
        return stage_ ? stage_->get(member) : QVariant();
    }
    void put(const QString& member, const QVariant& value) override {
        if (stage_) stage_->put(member, value);
    }
    QVariant call(const QString& member, const QVariantList& args) override {
        return stage_ ? stage_->call(member, args) : QVariant();
    }

  private:
    // The guarded pointer turns null when the widget is destroyed, so every member then answers an
    // invalid QVariant or does nothing.
    QPointer<FlashComponent> stage_;
};
}  // namespace

ComponentInstance FlashComponent::create(QWidget* host, FlvStageFactory stageFactory) {
    // With a non-null host the widget is owned by it as Qt parent; the dispatch only watches it.
    auto* stage = new FlashComponent(host, std::move(stageFactory));
    return {stage, std::make_shared<FlashDispatch>(stage)};
}

FlashComponent::~FlashComponent() {
    // The listener is cleared first so the backend cannot report into a movie being destroyed, and
    // close() comes last so its events reach nobody.
    if (stage_.backend) stage_.backend->setListener(nullptr);
    movie_.reset();
    if (stage_.backend) stage_.backend->close();
}

void FlashComponent::resizeEvent(QResizeEvent* event) {
    if (stage_.video) stage_.video->setGeometry(QRect(QPoint(0, 0), event->size()));
    QWidget::resizeEvent(event);
}

void FlashComponent::loadMovie(const QString& path) {
    // Detached before the reset so the backend never keeps a pointer to a destroyed movie; on a
    // failed load it stays without a listener.
    if (stage_.backend) stage_.backend->setListener(nullptr);
    // A failed load emits stateChange only when it removed a movie: loading two bad paths in a row
    // emits nothing.
    const bool hadMovie = movie_ != nullptr;
    movie_.reset();
    const auto file = MovieFile::load(path);
    if (!file || file->player() != QStringLiteral("flv")) {
        if (hadMovie) emit stateChange();
        return;
    }
    // The stage is made once; `stage_` is assigned only while it has no backend, so the backend a
    // movie refers to never changes under it.
    if (!stage_.backend && stageFactory_) {
        stage_ = stageFactory_(this);
        if (stage_.video) {
            // Reparented to the stage whatever parent the factory gave it, then made to fill the
            // stage.
            stage_.video->setParent(this);
            stage_.video->setGeometry(rect());
            stage_.video->show();
        }
    }
    if (!stage_.backend) {
        if (hadMovie) emit stateChange();
        return;
    }
    // The movie's settings reach its stage: the background, the stream's
    // buffer (seconds) and the picture's smoothing.
    const QColor background(file->values.value(QStringLiteral("background")));
    if (background.isValid()) {
        QPalette p = palette();
        p.setColor(QPalette::Window, background);
        setPalette(p);
    }
    bool seconds = false;
    // Only a number changes the buffer: "2.5" sets 2.5 seconds, while an absent key gives empty
    // text, fails the conversion and leaves the buffer as it is.
    const double bufferTime = file->values.value(QStringLiteral("buffer-time")).toDouble(&seconds);
    if (seconds) stage_.backend->setBufferTime(bufferTime);
    const QString smoothing = file->values.value(QStringLiteral("smoothing"));
    // Any non-empty value other than "on" turns smoothing off.
    if (!smoothing.isEmpty()) stage_.backend->setSmoothing(smoothing == QStringLiteral("on"));
    movie_ = std::make_unique<FlvMovie>(*stage_.backend);
    connect(movie_.get(), &FlvMovie::stateChanged, this, &FlashComponent::stateChange);
    stage_.backend->setListener(movie_.get());
    // Emitted for every new movie, even though the movie itself has not changed state yet.
    emit stateChange();
}

void FlashComponent::setVariable(const QString& name, const QString& value) {
    if (movie_) movie_->setVariable(name, value);
}

QVariant FlashComponent::get(const QString& member) {
    const bool loaded = movie_ != nullptr;
    if (member == QStringLiteral("ReadyState")) return loaded ? 4 : 0;
    if (member == QStringLiteral("TotalFrames")) return loaded ? 1 : 0;
    // `Playing` counts as true until a put sets it false, but never without a movie.
    if (member == QStringLiteral("Playing"))
        return loaded && properties_.value(member, true).toBool();
    return properties_.value(member);
}

void FlashComponent::put(const QString& member, const QVariant& value) {
    // A put of `setVariable` is not stored; it needs a two-element list, and any other value is
    // ignored.
    if (member.compare(QStringLiteral("setVariable"), Qt::CaseInsensitive) == 0) {
        const QVariantList pair = value.toList();
        if (pair.size() == 2) setVariable(pair[0].toString(), pair[1].toString());
        return;
    }
    // Stored before loading, so a get of `Movie` returns the path even when the load fails.
    properties_.insert(member, value);
    if (member == QStringLiteral("Movie")) loadMovie(value.toString());
}

QVariant FlashComponent::call(const QString& member, const QVariantList& args) {
    const bool loaded = movie_ != nullptr;
    // A missing argument reads as empty text.
    const auto arg = [&args](int i) { return args.value(i).toString(); };
    if (member.compare(QStringLiteral("SetVariable"), Qt::CaseInsensitive) == 0) {
        if (args.size() == 2) setVariable(arg(0), arg(1));
        return {};
    }
    if (member == QStringLiteral("CallFunction"))
        return loaded ? movie_->callFunction(arg(0)) : QString();
    // These always answer empty text, with or without a movie.
    if (member == QStringLiteral("GetVariable") || member == QStringLiteral("TCurrentLabel") ||
        member == QStringLiteral("TGetProperty"))
        return QString();
    if (member == QStringLiteral("IsPlaying")) return get(QStringLiteral("Playing"));
    if (member == QStringLiteral("PercentLoaded")) return loaded ? 100 : 0;
    if (member == QStringLiteral("FrameLoaded")) return loaded;
    if (member == QStringLiteral("FlashVersion")) return 0x0A000000;
    if (member == QStringLiteral("CurrentFrame") || member == QStringLiteral("TCurrentFrame") ||
        member == QStringLiteral("TGetPropertyNum") ||
        member == QStringLiteral("TGetPropertyAsNumber"))
        return 0;
    // Unlike get, an unknown call does not read the stored properties.
    return {};
}

}  // namespace quorvi
