/*
 * Presents whichever player started last to the desktop media interface as one MprisState, and
 * passes the desktop's requests back to that player. The constructor, started() and
 * followPlayerWindow() connect every change report to schedule(): play-state signals, captions,
 * engine boxes, transport buttons, list rows and the players' playerChanged(). schedule() folds
 * them into one refresh() per pass of the event loop. refresh() reads the current source, either
 * PlayerWindow's media player through its dispatch properties or the MainWindow engine whose box
 * is checked. It emits stateChanged and pictureChanged only when a value differs, and requests
 * branch on the same source to reach either the window's player or Transport.
 */
#include "playback/PlaybackRemote.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <limits>

#include "hosting/QvodControl.h"
#include "playback/FlvPlayer.h"
#include "playback/LocalFiles.h"
#include "playback/MediaPlayer.h"
#include "playback/PlayerWindow.h"
#include "playback/Transport.h"

namespace quorvi {

namespace {

// Statuses are compared as strings in refresh(), playPause(), play() and pause(). Every path
// through status() returns one of these three constants.
const QString kPlaying = QStringLiteral("Playing");
const QString kPaused = QStringLiteral("Paused");
const QString kStopped = QStringLiteral("Stopped");

// The media player's play states as the desktop sees them.
QString mediaStatus(int playState) {
    // Only the numbers listed here are told apart. Any other number, including ones not listed,
    // reads as Stopped.
    switch (playState) {
        case 2:
            return kPaused;
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 9:
        case 11:
            return kPlaying;
        default:
            return kStopped;
    }
}

// Clamps a reported length or position so that NaN, infinities, zero and negatives all become 0,
// and 0 then means unknown. For example, -1.5 gives 0 and 12.3 stays 12.3.
double finite(double v) {
    return std::isfinite(v) && v > 0 ? v : 0.0;
}

// Seconds as the bus's microseconds, within range whatever a medium claims.
qint64 microseconds(double seconds) {
    constexpr double kMost = 9.0e18;  // below 2^63, where the conversion ends
    // A length of 90.5 seconds gives 90500000. A claimed 1e15 seconds would give 1e21
    // microseconds, past what the cast can hold, so it is capped at kMost instead.
    const double us = finite(seconds) * 1e6;
    return us >= kMost ? static_cast<qint64>(kMost) : static_cast<qint64>(us);
}

}  // namespace

// The constructor only subscribes. Nothing is announced until the first change report or a direct
// refresh(), and until then state_ is a default-constructed MprisState.
PlaybackRemote::PlaybackRemote(const PlaybackUnits& units, PlaybackEngines engines,
                               Transport& transport, ProgrammeActivation& activation,
                               LocalFiles& localFiles, Hooks hooks, QObject* parent)
    : QObject(parent),
      units_(units),
      engines_(engines),
      transport_(transport),
      activation_(activation),
      hooks_(std::move(hooks)) {
    connect(&activation_, &ProgrammeActivation::activated, this,
            [this](int section, const QString&, const QString&, int row) {
                // The signal carries the section as an int, so it is cast back to
                // ProgrammeActivation's own Section values.
                section_ = static_cast<ProgrammeActivation::Section>(section);
                // A programme played again from elsewhere (not the list's
                // current row) has no neighbours in the list.
                fromList_ = row >= 0;
                // A programme from the lists replaces any local file, so title() goes back to the
                // main caption and the guide is asked again.
                localFile_ = false;
                started(Source::Main);
            });
    // A local file plays in the Films section. localFile_ makes title() use the file name, and it
    // keeps the playing list and the guide out.
    connect(&localFiles, &LocalFiles::opened, this, [this] {
        section_ = ProgrammeActivation::Films;
        localFile_ = true;
        started(Source::Main);
    });
    // Every source of change goes to schedule() and never straight to refresh(), so a burst of
    // signals leads to one recomputation.
    connect(&engines_.media, &MediaPlayer::playStateChange, this, &PlaybackRemote::schedule);
    connect(units_.音量滑块条, &QSlider::valueChanged, this, &PlaybackRemote::schedule);
    connect(units_.window, &QWidget::windowTitleChanged, this, &PlaybackRemote::schedule);
    // Toggling an engine box changes mainEngine(), which decides status, length, seekability and
    // the picture host.
    for (QCheckBox* box : {units_.选择框1, units_.选择框2, units_.选择框3})
        connect(box, &QCheckBox::toggled, this, &PlaybackRemote::schedule);
    // A player stopped before its medium opened reports nothing: the
    // transport's own actions count as changes too.
    for (QPushButton* button : {units_.播放按钮, units_.暂停按钮, units_.停止按钮})
        connect(button, &QPushButton::clicked, this, &PlaybackRemote::schedule);
}

// Makes `source` the announced player. track_ is bumped so that the next state carries a new track
// id even when the title is unchanged.
void PlaybackRemote::started(Source source) {
    source_ = source;
    if (source == Source::Main) {
        mainStarted_ = true;
        // The players' widgets exist once the engines are created: watched from
        // the first start on.
        watchPlayers(engines_.flv.flashControl().GetHostWindow());
        watchPlayers(engines_.qvod.GetHostWindow());
        watchPlayers(engines_.media.host());
        // Rewired on every main start because section_ and fromList_ may now point to another
        // list, or to none.
        watchList();
    }
    ++track_;
    schedule();
}

void PlaybackRemote::followPlayerWindow(PlayerWindow* window) {
    if (!window) return;
    // Signals are connected only the first time a given window is followed, so following the same
    // window again does not double them.
    if (window_ != window) {
        window_ = window;
        connect(&window->player(), &MediaPlayer::playStateChange, this, &PlaybackRemote::schedule);
        connect(window, &QWidget::windowTitleChanged, this, &PlaybackRemote::schedule);
        // The window deletes itself on close. Control then falls back to MainWindow's engines if a
        // programme ever started there, else to no source, and the new track id marks the change.
        connect(window, &QObject::destroyed, this, [this] {
            if (source_ == Source::Window) source_ = mainStarted_ ? Source::Main : Source::None;
            ++track_;
            schedule();
        });
        watchPlayers(window->播放器1);
    }
    // Runs even for a window already followed, so a new address in it counts as a new track.
    started(Source::Window);
}

// Every player surface under a host tells when its player changed.
void PlaybackRemote::watchPlayers(QWidget* host) {
    if (!host) return;
    const QList<QObject*> objects = host->findChildren<QObject*>();
    for (QObject* o : objects) {
        // Only objects that declare a playerChanged() signal are connected, each once. watched_
        // remembers them and drops each on destruction, so repeated starts add no duplicate
        // connections. The string form of connect is needed because the signal is found by name at
        // run time.
        if (watched_.contains(o) || o->metaObject()->indexOfSignal("playerChanged()") < 0) continue;
        watched_.insert(o);
        connect(o, SIGNAL(playerChanged()), this, SLOT(schedule()));
        connect(o, &QObject::destroyed, this, [this, o] { watched_.remove(o); });
    }
}

// The playing list's rows and current row decide whether there is a next
// and a previous programme.
void PlaybackRemote::watchList() {
    // Old connections are dropped first, so only the current playing list's model and selection
    // report. With no playing list (a local file, the window, a programme not started from a row),
    // nothing is watched.
    for (const QMetaObject::Connection& c : listWatch_) disconnect(c);
    listWatch_.clear();
    QTreeView* list = playingList();
    if (!list || !list->model()) return;
    QAbstractItemModel* model = list->model();
    listWatch_ << connect(model, &QAbstractItemModel::modelReset, this, &PlaybackRemote::schedule)
               << connect(model, &QAbstractItemModel::rowsInserted, this, &PlaybackRemote::schedule)
               << connect(model, &QAbstractItemModel::rowsRemoved, this, &PlaybackRemote::schedule);
    if (list->selectionModel())
        listWatch_ << connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
                              &PlaybackRemote::schedule);
}

void PlaybackRemote::schedule() {
    // Repeated calls within one pass of the event loop share a single queued refresh. A direct
    // refresh() in between clears scheduled_, and the queued lambda then does nothing.
    if (scheduled_) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        if (scheduled_) refresh();
    });
}

void PlaybackRemote::refresh() {
    // Cleared first, so that a change reported during this refresh schedules another one.
    scheduled_ = false;
    MprisState s;
    s.status = status();
    // Without an active player, only status (Stopped) and volume are filled. Title, track id and
    // capabilities stay as a default MprisState has them.
    const bool active =
        source_ != Source::None &&
        (source_ == Source::Window ? !window_.isNull() : mainEngine() != Engine::None);
    if (active) {
        // After the third start, for example, the id is /org/quorvi/track/3. setPosition() checks
        // requests against this id.
        s.trackId = QStringLiteral("/org/quorvi/track/%1").arg(track_);
        s.title = title();
        // The guide is asked only for MainWindow programmes that are not local files. An empty
        // answer leaves artist and album unset.
        if (hooks_.guideTitle && source_ == Source::Main && !localFile_) {
            const QString now = hooks_.guideTitle(s.title);
            // The programme on air, on the channel named as the album.
            if (!now.isEmpty()) {
                s.artist = QStringList{now};
                s.album = s.title;
            }
        }
        s.lengthUs = microseconds(seconds(true));
        s.canPlay = true;
        s.canPause = true;
        // The media player of MainWindow cannot be positioned: its seek bar is
        // disabled once a stream plays.
        const bool seekable = source_ == Source::Window || mainEngine() != Engine::Media;
        // A stream of unknown length (0) or a stopped player cannot seek, so seek() and
        // setPosition() then do nothing.
        s.canSeek = seekable && s.lengthUs > 0 && s.status != kStopped;
        // Next and previous need a playing list with a current row and a row beyond it. At row 0
        // of 5, only next is allowed.
        s.canGoNext = neighbourRow(1) >= 0;
        s.canGoPrevious = neighbourRow(-1) >= 0;
    }
    // Volume is filled even when nothing plays. It is the window player's volume setting or the
    // main slider's value, divided by 100, so 75 gives 0.75.
    if (source_ == Source::Window && window_)
        s.volume =
            dispatchGet(window_->player().control(), QStringLiteral("settings.volume")).toInt() /
            100.0;
    else
        s.volume = units_.音量滑块条->value() / 100.0;
    // Compared with MprisState's operator==, so a refresh that finds nothing new stays silent.
    if (!(s == state_)) {
        state_ = s;
        emit stateChanged(state_);
    }
    // A picture counts only while playing, so pausing a video reports pictureChanged(false).
    const bool shown = s.status == kPlaying && picture();
    if (shown != picture_) {
        picture_ = shown;
        emit pictureChanged(picture_);
    }
}

// The boxes are tested in order, so the first checked one wins. ProgrammeActivation::start()
// checks exactly one of them.
PlaybackRemote::Engine PlaybackRemote::mainEngine() const {
    if (units_.选择框1->isChecked()) return Engine::Flv;
    if (units_.选择框2->isChecked()) return Engine::P2p;
    if (units_.选择框3->isChecked()) return Engine::Media;
    return Engine::None;
}

namespace {

QString flvStatus(FlvState state) {
    switch (state) {
        case FlvState::Playing:
        case FlvState::Buffering:
        case FlvState::Loading:
            // Buffering and loading count as playing, so the play/pause toggle offers pause during
            // them.
            return kPlaying;
        case FlvState::Paused:
            return kPaused;
        default:
            return kStopped;
    }
}

QString p2pStatus(int playState) {
    switch (playState) {
        case 1:
        case 3:
        case 4:
            return kPlaying;
        case 2:
            return kPaused;
        default:
            return kStopped;
    }
}

}  // namespace

QString PlaybackRemote::status() const {
    if (source_ == Source::Window)
        return window_ ? mediaStatus(window_->player().playState()) : kStopped;
    if (source_ != Source::Main) return kStopped;
    switch (mainEngine()) {
        case Engine::Flv:
            return flvStatus(engines_.flv.GetState());
        case Engine::P2p:
            return p2pStatus(engines_.qvod.PlayState());
        case Engine::Media:
            return mediaStatus(engines_.media.playState());
        case Engine::None:
            break;
    }
    return kStopped;
}

// The length (or the position) of what plays, in seconds; 0 when unknown.
double PlaybackRemote::seconds(bool length) const {
    // The window player and MainWindow's media engine are read through dispatch property paths and
    // passed through finite(). The FLV and P2P values are returned as the engines give them, and
    // are clamped later by microseconds() or seekTo().
    if (source_ == Source::Window) {
        if (!window_) return 0;
        const MediaPlayer& p = window_->player();
        return finite(
            length
                ? dispatchGet(p.control(), QStringLiteral("currentMedia.duration")).toDouble()
                : dispatchGet(p.control(), QStringLiteral("controls.currentPosition")).toDouble());
    }
    if (source_ != Source::Main) return 0;
    switch (mainEngine()) {
        case Engine::Flv:
            return length ? engines_.flv.GetTotalSeconds() : engines_.flv.GetPlaySeconds();
        case Engine::P2p:
            return length ? engines_.qvod.Duration() : engines_.qvod.Currentpos();
        case Engine::Media: {
            const DispatchPtr& c = engines_.media.control();
            return finite(
                length ? dispatchGet(c, QStringLiteral("currentMedia.duration")).toDouble()
                       : dispatchGet(c, QStringLiteral("controls.currentPosition")).toDouble());
        }
        case Engine::None:
            break;
    }
    return 0;
}

bool PlaybackRemote::picture() const {
    // Only the current player's host is searched. The result is true if any object beneath it has
    // a true hasPicture property.
    QWidget* host = nullptr;
    if (source_ == Source::Window) {
        host = window_ ? window_->播放器1 : nullptr;
    } else if (source_ == Source::Main) {
        switch (mainEngine()) {
            case Engine::Flv:
                host = engines_.flv.flashControl().GetHostWindow();
                break;
            case Engine::P2p:
                host = engines_.qvod.GetHostWindow();
                break;
            case Engine::Media:
                host = engines_.media.host();
                break;
            case Engine::None:
                break;
        }
    }
    if (!host) return false;
    const QList<QObject*> objects = host->findChildren<QObject*>();
    for (QObject* o : objects)
        if (o->property("hasPicture").toBool()) return true;
    return false;
}

QString PlaybackRemote::title() const {
    if (source_ == Source::Window) return window_ ? window_->windowTitle() : QString();
    // A local file is titled by the file name in the P2P engine's URL.
    if (localFile_) return QvodControl::FileNameOfPath(engines_.qvod.URL());
    const QString caption = units_.window->windowTitle();
    // A caption of kPlayingCaption followed by a name gives just the name. Any other caption, such
    // as one starting with kArchiveCaption, is returned whole.
    return caption.startsWith(kPlayingCaption) ? caption.mid(kPlayingCaption.size()) : caption;
}

QTreeView* PlaybackRemote::playingList() const {
    // Only a MainWindow programme started from a list row has a playing list. Every other case
    // gets null, which turns next and previous off.
    if (source_ != Source::Main || localFile_ || !fromList_) return nullptr;
    return activation_.list(section_);
}

// The row `step` away from the playing list's current row, -1 when none.
int PlaybackRemote::neighbourRow(int step) const {
    QTreeView* list = playingList();
    if (!list || !list->model()) return -1;
    const QModelIndex current = list->currentIndex();
    if (!current.isValid()) return -1;
    // For example, current row 4 of 5 with step 1 gives 5, which is out of range, so the result is
    // -1.
    const int row = current.row() + step;
    return row >= 0 && row < list->model()->rowCount() ? row : -1;
}

void PlaybackRemote::step(int step) {
    const int row = neighbourRow(step);
    if (row < 0) return;
    // A row of 0 or more from neighbourRow() means the list and its model exist here.
    QTreeView* list = playingList();
    list->setCurrentIndex(list->model()->index(row, 0));
    // Starts the new current row as a double-click would. That emits activated and so starts a new
    // track.
    activation_.activate(section_);
}

void PlaybackRemote::raise() {
    if (hooks_.raise) hooks_.raise();
}

void PlaybackRemote::quit() {
    if (hooks_.quit) hooks_.quit();
}

void PlaybackRemote::play() {
    // schedule() comes first, so the state is recomputed after the request even when the player
    // reports no change of its own.
    schedule();
    if (source_ == Source::Window) {
        if (window_) dispatchCall(window_->player().control(), QStringLiteral("controls.play"));
        return;
    }
    if (source_ != Source::Main) return;
    // The movie's "play" toggles: sent only when it would start or resume.
    if (mainEngine() == Engine::Flv && status() == kPlaying) return;
    transport_.Play();
}

void PlaybackRemote::pause() {
    schedule();
    if (source_ == Source::Window) {
        if (window_) dispatchCall(window_->player().control(), QStringLiteral("controls.pause"));
        return;
    }
    if (source_ != Source::Main) return;
    // The FLV movie is sent pause only while it reports playing. For any other status the request
    // is dropped.
    if (mainEngine() == Engine::Flv && status() != kPlaying) return;
    transport_.Pause();
}

void PlaybackRemote::playPause() {
    // Decides from the live status, not from the last announced state.
    if (status() == kPlaying)
        pause();
    else
        play();
}

void PlaybackRemote::stop() {
    schedule();
    if (source_ == Source::Window) {
        if (window_) dispatchCall(window_->player().control(), QStringLiteral("controls.stop"));
        return;
    }
    // With no source, stop does nothing.
    if (source_ == Source::Main) transport_.Stop();
}

void PlaybackRemote::next() {
    step(1);
}

void PlaybackRemote::previous() {
    step(-1);
}

void PlaybackRemote::seekTo(double target) {
    // The length is read again: the state announced may be older (a new
    // programme whose length is not known yet has nowhere to seek to).
    const double length = finite(seconds(true));
    // NaN targets and unknown lengths are refused. The target is then held within 0 and the
    // length, so 130 on a 120-second programme seeks to 120.
    if (length <= 0 || std::isnan(target)) return;
    target = std::clamp(target, 0.0, length);
    if (source_ == Source::Window) {
        if (!window_) return;
        dispatchPut(window_->player().control(), QStringLiteral("controls.currentPosition"),
                    target);
    } else if (source_ == Source::Main && mainEngine() != Engine::Media) {
        // The seek bar's action, in whole seconds.
        target = std::floor(std::min(target, double(std::numeric_limits<int>::max())));
        // For example, 42.9 becomes 42. Values above INT_MAX are capped before the cast.
        transport_.Seek(static_cast<int>(target));
    } else {
        return;
    }
    // Reports the target after clamping and flooring, not a position read back from the player.
    emit seeked(microseconds(target));
}

void PlaybackRemote::seek(qint64 offsetUs) {
    // Uses the last announced canSeek, so a refresh must have run since the player became
    // seekable.
    if (!state_.canSeek) return;
    // The offset is relative to the current position: at 30 seconds, +5000000 microseconds seeks
    // to 35 seconds.
    seekTo(seconds(false) + offsetUs / 1e6);
}

void PlaybackRemote::setPosition(const QString& trackId, qint64 positionUs) {
    // A position meant for an older track id is ignored.
    if (!state_.canSeek || trackId != state_.trackId) return;
    seekTo(positionUs / 1e6);
}

void PlaybackRemote::setVolume(double volume) {
    // Values outside 0 to 1 are bounded first. For example, 0.456 gives 46.
    const int v = static_cast<int>(std::lround(qBound(0.0, volume, 1.0) * 100));
    if (source_ == Source::Window) {
        if (window_) dispatchPut(window_->player().control(), QStringLiteral("settings.volume"), v);
    } else {
        // The slider as the user would move it, then its action.
        QSlider* slider = units_.音量滑块条;
        slider->setValue(v);
        // The slider is read back, so any limit of its own range is passed on to Transport.
        transport_.Volume(slider->value());
    }
    schedule();
}

qint64 PlaybackRemote::positionUs() const {
    // Read live on each call rather than taken from state_, which holds no position.
    return microseconds(seconds(false));
}

}  // namespace quorvi
