/*
 * Registers an MprisObject carrying both MPRIS adaptors on a bus and keeps the player state those
 * adaptors read. The owner pushes each new MprisState through setState, which compares it field by
 * field with the stored state and sends one PropertiesChanged signal naming only the player
 * properties that differ. seeked emits the Seeked signal when the position jumps. Incoming calls
 * reach the adaptors, which check the stored capability flags before forwarding to the
 * MprisTarget. setState also works before registerOn: the state is kept, and announcements start
 * only once a bus is held.
 */
#include "platform/bus/MprisService.h"

#include <QDBusMessage>

#include "platform/bus/MprisAdaptors.h"

namespace quorvi {

namespace {
// PropertiesChanged goes out on the standard properties interface and names the player interface
// as the one whose properties changed.
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
}  // namespace

// Qt D-Bus finds the adaptors parented to this object when the object is registered, so both must
// exist before registerObject is called.
MprisObject::MprisObject(MprisService& service) {
    root = new MprisRootAdaptor(this, service);
    player = new MprisPlayerAdaptor(this, service);
}

MprisService::MprisService(MprisTarget& target, QObject* parent)
    : QObject(parent), target_(target) {}

// The bus is unregistered only if registerOn succeeded, because bus_ is set only then; object_ is
// deleted either way and may be null.
MprisService::~MprisService() {
    if (bus_) {
        bus_->unregisterService(kServiceName);
        bus_->unregisterObject(kObjectPath);
    }
    delete object_;
}

bool MprisService::registerOn(QDBusConnection bus) {
    // A second registration is refused while a bus is held, and a disconnected bus is refused
    // before anything is created.
    if (!bus.isConnected() || bus_) return false;
    object_ = new MprisObject(*this);
    if (!bus.registerObject(kObjectPath, object_)) {
        delete object_;
        object_ = nullptr;
        return false;
    }
    // If the bus refuses the name, the object that was already registered is taken off the bus
    // before it is deleted, so nothing stays registered.
    if (!bus.registerService(kServiceName)) {
        bus.unregisterObject(kObjectPath);
        delete object_;
        object_ = nullptr;
        return false;
    }
    // The connection is copied into bus_ only after both steps succeed, so its presence marks the
    // service as registered.
    bus_ = std::make_unique<QDBusConnection>(bus);
    return true;
}

void MprisService::setState(const MprisState& state) {
    // An identical state sends nothing, so repeated calls with the same values produce no bus
    // traffic.
    if (state == state_) return;
    QVariantMap changed;
    if (state.status != state_.status) changed[QStringLiteral("PlaybackStatus")] = state.status;
    // A change in trackId, title, artist or lengthUs resends the whole metadata map built from the
    // new state.
    if (state.trackId != state_.trackId || state.title != state_.title ||
        state.artist != state_.artist || state.lengthUs != state_.lengthUs)
        changed[QStringLiteral("Metadata")] = mprisMetadata(state);
    if (state.volume != state_.volume) changed[QStringLiteral("Volume")] = state.volume;
    if (state.canPlay != state_.canPlay) changed[QStringLiteral("CanPlay")] = state.canPlay;
    if (state.canPause != state_.canPause) changed[QStringLiteral("CanPause")] = state.canPause;
    if (state.canSeek != state_.canSeek) changed[QStringLiteral("CanSeek")] = state.canSeek;
    if (state.canGoNext != state_.canGoNext) changed[QStringLiteral("CanGoNext")] = state.canGoNext;
    if (state.canGoPrevious != state_.canGoPrevious)
        changed[QStringLiteral("CanGoPrevious")] = state.canGoPrevious;
    // The state is stored before the bus check, so the adaptors read the new values even when
    // nothing is registered.
    state_ = state;
    if (!bus_) return;
    QDBusMessage message = QDBusMessage::createSignal(kObjectPath, kPropertiesInterface,
                                                      QStringLiteral("PropertiesChanged"));
    // The arguments follow the PropertiesChanged signature: the interface name, the map of changed
    // values, and an empty list of invalidated names, since every changed value is sent in full.
    message << kPlayerInterface << changed << QStringList();
    bus_->send(message);
}

void MprisService::seeked(qint64 positionUs) {
    // Nothing is emitted before a successful registration, because object_ stays null until then.
    if (object_) emit object_->player->Seeked(positionUs);
}

// Root interface.

MprisRootAdaptor::MprisRootAdaptor(QObject* object, MprisService& service)
    : QDBusAbstractAdaptor(object), service_(service) {}

QString MprisRootAdaptor::identity() const {
    return MprisService::kIdentity;
}

void MprisRootAdaptor::Raise() {
    service_.target().raise();
}

void MprisRootAdaptor::Quit() {
    service_.target().quit();
}

// Player interface.

QVariantMap mprisMetadata(const MprisState& state) {
    QVariantMap m;
    // The trackid entry is always present as an object path; with the default state it is the
    // NoTrack path.
    m[QStringLiteral("mpris:trackid")] = QVariant::fromValue(QDBusObjectPath(state.trackId));
    if (!state.title.isEmpty()) m[QStringLiteral("xesam:title")] = state.title;
    if (!state.artist.isEmpty()) m[QStringLiteral("xesam:artist")] = state.artist;
    if (!state.album.isEmpty()) m[QStringLiteral("xesam:album")] = state.album;
    // A length of 0 means unknown, so the entry is left out instead of being sent as zero.
    if (state.lengthUs > 0) m[QStringLiteral("mpris:length")] = state.lengthUs;
    return m;
}

MprisPlayerAdaptor::MprisPlayerAdaptor(QObject* object, MprisService& service)
    : QDBusAbstractAdaptor(object), service_(service) {
    // Seeked is sent by hand; PropertiesChanged likewise.
    setAutoRelaySignals(false);
}

QString MprisPlayerAdaptor::playbackStatus() const {
    return service_.state().status;
}
QVariantMap MprisPlayerAdaptor::metadata() const {
    return mprisMetadata(service_.state());
}
double MprisPlayerAdaptor::volume() const {
    return service_.state().volume;
}
void MprisPlayerAdaptor::setVolume(double volume) {
    // The request is clamped before it reaches the target: 1.5 becomes 1.0 and -0.2 becomes 0.0.
    // The Volume property itself changes only when the owner calls setState with the new value.
    service_.target().setVolume(qBound(0.0, volume, 1.0));
}
qlonglong MprisPlayerAdaptor::position() const {
    return service_.target().positionUs();
}
bool MprisPlayerAdaptor::canGoNext() const {
    return service_.state().canGoNext;
}
bool MprisPlayerAdaptor::canGoPrevious() const {
    return service_.state().canGoPrevious;
}
bool MprisPlayerAdaptor::canPlay() const {
    return service_.state().canPlay;
}
bool MprisPlayerAdaptor::canPause() const {
    return service_.state().canPause;
}
bool MprisPlayerAdaptor::canSeek() const {
    return service_.state().canSeek;
}

void MprisPlayerAdaptor::Next() {
    // Each control checks the stored capability flag first, so a call the player has not offered
    // is ignored without any reply error.
    if (service_.state().canGoNext) service_.target().next();
}
void MprisPlayerAdaptor::Previous() {
    if (service_.state().canGoPrevious) service_.target().previous();
}
void MprisPlayerAdaptor::Pause() {
    if (service_.state().canPause) service_.target().pause();
}
void MprisPlayerAdaptor::PlayPause() {
    // PlayPause proceeds if either play or pause is offered and leaves the target to decide which
    // one applies.
    if (service_.state().canPause || service_.state().canPlay) service_.target().playPause();
}
void MprisPlayerAdaptor::Stop() {
    // Stop has no capability flag and always reaches the target.
    service_.target().stop();
}
void MprisPlayerAdaptor::Play() {
    if (service_.state().canPlay) service_.target().play();
}
void MprisPlayerAdaptor::Seek(qlonglong offset) {
    if (service_.state().canSeek) service_.target().seek(offset);
}
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
    // A position for another track than the current one is ignored.
    if (!service_.state().canSeek || trackId.path() != service_.state().trackId) return;
    // With a known length of 60000000 µs, a position of -1 or 60000001 is dropped; with a length
    // of 0, only negative positions are dropped.
    if (position < 0 || (service_.state().lengthUs > 0 && position > service_.state().lengthUs))
        return;
    service_.target().setPosition(trackId.path(), position);
}
void MprisPlayerAdaptor::OpenUri(const QString&) {
    // No address is opened from outside: SupportedUriSchemes is empty.
    auto* context = static_cast<MprisObject*>(parent());
    if (context && context->calledFromDBus())
        context->sendErrorReply(QDBusError::NotSupported,
                                QStringLiteral("opening addresses is not supported"));
}

}  // namespace quorvi
