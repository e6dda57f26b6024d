// The media-player control's by-name interface.

#include <QPointer>

#include "controls/mediaplayer/MediaPlayerControl.h"

namespace quorvi {

namespace {

// Members are reached by their published names; the objects controls,
// settings and network are themselves by-name objects whose members can also
// be reached as "controls.play" and so on.
class MediaPlayerDispatch : public Dispatch {
  public:
    // prefix is empty for the top-level object and "controls.", "settings." or "network." for a
    // sub-object. Every lookup puts it in front of the member, so one name table serves them all.
    MediaPlayerDispatch(MediaPlayerControl* control, QString prefix = {})
        : control_(control), prefix_(std::move(prefix)) {}

    // Unknown names, and every name once the control is gone, give an empty QVariant. On a
    // sub-object with prefix "settings.", get("volume") becomes "settings.volume" and reaches
    // volume().
    QVariant get(const QString& member) override {
        MediaPlayerControl* c = control_;
        if (!c) return {};
        const QString m = prefix_ + member;
        if (m == QLatin1String("URL")) return c->url();
        if (m == QLatin1String("playState")) return c->playState();
        if (m == QLatin1String("openState")) return c->openState();
        if (m == QLatin1String("uiMode")) return c->uiMode();
        if (m == QLatin1String("windowlessVideo")) return c->windowlessVideo();
        if (m == QLatin1String("stretchToFit")) return c->stretchToFit();
        // Each get of an object name builds a new sub-object on the same control. It holds nothing
        // but its prefix, so there is no state to keep in step.
        if (m == QLatin1String("controls") || m == QLatin1String("settings") ||
            m == QLatin1String("network"))
            return QVariant::fromValue<DispatchPtr>(
                std::make_shared<MediaPlayerDispatch>(c, m + QLatin1Char('.')));
        if (m == QLatin1String("controls.currentPosition")) return c->currentPosition();
        if (m == QLatin1String("controls.currentPositionString")) return c->currentPositionString();
        // No currentMedia object is handed out, so this member is reached only by its full dotted
        // name on the top-level object.
        if (m == QLatin1String("currentMedia.duration")) return c->duration();
        if (m == QLatin1String("settings.autoStart")) return c->autoStart();
        if (m == QLatin1String("settings.volume")) return c->volume();
        if (m == QLatin1String("network.bufferingProgress")) return c->bufferingProgress();
        if (m == QLatin1String("network.downloadProgress")) return c->downloadProgress();
        return {};
    }

    // Unknown names are ignored. Values pass through QVariant's conversions, so putting "abc" into
    // settings.volume passes 0. loadOptions has no get here and applies only to the URL put after
    // it.
    void put(const QString& member, const QVariant& value) override {
        MediaPlayerControl* c = control_;
        if (!c) return;
        const QString m = prefix_ + member;
        if (m == QLatin1String("URL"))
            c->setUrl(value.toString());
        else if (m == QLatin1String("loadOptions"))
            c->setLoadOptions(value.toMap());
        else if (m == QLatin1String("uiMode"))
            c->setUiMode(value.toString());
        else if (m == QLatin1String("windowlessVideo"))
            c->setWindowlessVideo(value.toBool());
        else if (m == QLatin1String("stretchToFit"))
            c->setStretchToFit(value.toBool());
        else if (m == QLatin1String("controls.currentPosition"))
            c->setCurrentPosition(value.toDouble());
        else if (m == QLatin1String("settings.autoStart"))
            c->setAutoStart(value.toBool());
        else if (m == QLatin1String("settings.volume"))
            c->setVolume(value.toInt());
    }

    // Arguments are ignored and the result is always empty. close is top-level, while play, pause
    // and stop are reached only under controls.
    QVariant call(const QString& member, const QVariantList&) override {
        MediaPlayerControl* c = control_;
        if (!c) return {};
        const QString m = prefix_ + member;
        if (m == QLatin1String("close"))
            c->close();
        else if (m == QLatin1String("controls.play"))
            c->play();
        else if (m == QLatin1String("controls.pause"))
            c->pause();
        else if (m == QLatin1String("controls.stop"))
            c->stop();
        return {};
    }

  private:
    // QPointer becomes null when the control widget is destroyed, which is why every member copies
    // it into a local and returns early on null.
    QPointer<MediaPlayerControl> control_;
    QString prefix_;
};

}  // namespace

ComponentInstance createMediaPlayer(QWidget* host, const MpvOptions& options) {
    auto* control = new MediaPlayerControl(host, options);
    // Without show(), a child widget added to an already visible host would stay hidden.
    control->show();
    return {control, std::make_shared<MediaPlayerDispatch>(control)};
}

ComponentInstance createMediaPlayer(QWidget* host) {
    // Uses the process-wide mpv options.
    return createMediaPlayer(host, MpvOptions::forThisProcess());
}

}  // namespace quorvi
