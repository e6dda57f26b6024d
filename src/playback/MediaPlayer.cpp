/*
 * Wraps a media-player control created lazily by a component factory inside its host widget. Every
 * member goes through control(), which creates the control on first use. Properties are read and
 * written through the dispatch helpers, and the control's two state signals are forwarded as this
 * object's own.
 */
#include "playback/MediaPlayer.h"

#include <algorithm>

namespace quorvi {

MediaPlayer::MediaPlayer(QWidget* host, const ComponentFactory& factory, QObject* parent)
    : QObject(parent), host_(host), factory_(factory) {}

const DispatchPtr& MediaPlayer::control() const {
    if (created_) return control_;
    // The flag is set before the checks, so a missing host or factory is not tried again: later
    // calls get the same empty control.
    created_ = true;
    if (!host_ || !factory_) return control_;
    const ComponentInstance instance = factory_(host_);
    control_ = instance.dispatch;
    if (QWidget* w = instance.widget) {
        // The control's events, whatever class carries them.
        auto* self = const_cast<MediaPlayer*>(this);
        // String-based connections are resolved at run time, so they work with any widget class
        // that has these signals.
        connect(w, SIGNAL(openStateChange(int)), self, SIGNAL(openStateChange(int)));
        connect(w, SIGNAL(playStateChange(int)), self, SIGNAL(playStateChange(int)));
    }
    return control_;
}

void MediaPlayer::move(int left, int top, int width, int height) {
    // Negative sizes are clamped to 0, and a host that has been destroyed is skipped.
    if (host_) host_->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

void MediaPlayer::setUrl(const QString& address) {
    dispatchPut(control(), QStringLiteral("URL"), address);
}

void MediaPlayer::setUrl(const QString& address, const QVariantMap& loadOptions) {
    // The options are put before the URL so that they are in place for this load. Empty options
    // are not sent at all.
    if (!loadOptions.isEmpty()) dispatchPut(control_, QStringLiteral("loadOptions"), loadOptions);
    setUrl(address);
}

QString MediaPlayer::url() const {
    return dispatchGet(control(), QStringLiteral("URL")).toString();
}

void MediaPlayer::close() {
    dispatchCall(control(), QStringLiteral("close"));
}

int MediaPlayer::playState() const {
    return dispatchGet(control(), QStringLiteral("playState")).toInt();
}

void MediaPlayer::put(const QString& member, const QVariant& value) {
    dispatchPut(control(), member, value);
}

DispatchPtr MediaPlayer::object(const QString& name) const {
    // The named property is read as a dispatch object; the fetch methods keep the results in their
    // fields.
    return dispatchGet(control(), name).value<DispatchPtr>();
}

void MediaPlayer::fetchControls() {
    controls_ = object(QStringLiteral("controls"));
}
void MediaPlayer::fetchSettings() {
    settings_ = object(QStringLiteral("settings"));
}
void MediaPlayer::fetchNetwork() {
    network_ = object(QStringLiteral("network"));
}

}  // namespace quorvi
