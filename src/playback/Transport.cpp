/*
 * Turns the control strip's buttons and sliders into commands for the FLV player, the P2P control
 * and the media player. Each engine is addressed only while its checkbox is ticked. Play and Pause
 * swap which of the two buttons is visible. Stop commands all three engines without looking at the
 * checkboxes. Slider actions feed Volume and Seek, and the seek bar's left-button release, caught
 * by the event filter, feeds SeekOnRelease.
 */
#include "playback/Transport.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>

#include "hosting/QvodControl.h"
#include "playback/EngineStarts.h"
#include "playback/FlvPlayer.h"
#include "playback/MediaPlayer.h"

namespace quorvi {

Transport::Transport(const PlaybackUnits& units, PlaybackEngines engines, QObject* parent)
    : QObject(parent),
      units_(units),
      flv_(engines.flv),
      qvod_(engines.qvod),
      media_(engines.media) {
    connect(units_.播放按钮, &QPushButton::clicked, this, &Transport::Play);
    connect(units_.暂停按钮, &QPushButton::clicked, this, &Transport::Pause);
    connect(units_.停止按钮, &QPushButton::clicked, this, &Transport::Stop);
    // Only the user's moves act: positions set by the engines' timers do not.
    QSlider* volume = units_.音量滑块条;
    // actionTriggered fires for user interaction but not for setValue, and before the value
    // changes; sliderPosition already holds the new position then.
    connect(volume, &QAbstractSlider::actionTriggered, this,
            [this, volume] { Volume(volume->sliderPosition()); });
    QScrollBar* seek = units_.快进滑块条;
    connect(seek, &QAbstractSlider::actionTriggered, this,
            [this, seek] { Seek(seek->sliderPosition()); });
    seek->installEventFilter(this);
}

void Transport::Play() {
    // Several boxes may be ticked at once; every ticked engine gets the command, in the order P2P,
    // FLV, media.
    if (units_.选择框2->isChecked()) {
        qvod_.play();
        emit p2pCommanded();
    }
    if (units_.选择框1->isChecked()) flv_.Play();
    if (units_.选择框3->isChecked()) dispatchCall(media_.controls(), QStringLiteral("play"));
    units_.播放按钮->hide();
    units_.暂停按钮->show();
}

void Transport::Pause() {
    if (units_.选择框2->isChecked()) {
        qvod_.Pause();
        emit p2pCommanded();
    }
    // The movie takes "play" as a toggle: a running movie pauses.
    if (units_.选择框1->isChecked()) flv_.Play();
    if (units_.选择框3->isChecked()) dispatchCall(media_.controls(), QStringLiteral("pause"));
    units_.暂停按钮->hide();
    units_.播放按钮->show();
}

bool Transport::running() const {
    // Only the first ticked box counts, checked in the order FLV, P2P, media; with none ticked,
    // nothing is running.
    if (units_.选择框1->isChecked()) {
        const FlvState s = flv_.GetState();
        return s == FlvState::Playing || s == FlvState::Buffering || s == FlvState::Loading;
    }
    if (units_.选择框2->isChecked()) {
        const int s = qvod_.PlayState();
        return s == 1 || s == 3 || s == 4;
    }
    if (units_.选择框3->isChecked()) {
        const int s = media_.playState();
        return s == 3 || s == 6 || s == 9;  // playing, buffering, changing media
    }
    return false;
}

void Transport::PlayPause() {
    if (running())
        Pause();
    else
        Play();
}

void Transport::Stop() {
    // Emitted before any engine is stopped, so listeners act first.
    emit stopCommanded();
    units_.流媒体实时时钟->stop();
    dispatchCall(media_.controls(), QStringLiteral("stop"));
    units_.window->repaint();
    flv_.Stop();
    qvod_.Stop();
    emit p2pCommanded();
}

void Transport::Volume(int position) {
    if (units_.选择框1->isChecked()) flv_.SetVolume(position);
    if (units_.选择框3->isChecked())
        dispatchPut(media_.settings(), QStringLiteral("volume"), position);
    if (units_.选择框2->isChecked()) qvod_.Volume(position);
}

void Transport::Seek(int position) {
    // The media player takes no part here; it gets its position on mouse release through
    // SeekOnRelease.
    if (units_.选择框2->isChecked()) {
        qvod_.Currentpos(position);
        emit p2pCommanded();
    }
    if (units_.选择框1->isChecked()) flv_.Seek(position);
}

void Transport::SeekOnRelease() {
    const int position = units_.快进滑块条->value();
    // The bar's value is passed as a double property, then play is called on the media controls.
    dispatchPut(media_.controls(), QStringLiteral("currentPosition"),
                static_cast<double>(position));
    dispatchCall(media_.controls(), QStringLiteral("play"));
}

bool Transport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == units_.快进滑块条 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The bar follows the pointer while it is dragged: its position is final here.
        SeekOnRelease();
    }
    // Never consumes the event, so the scroll bar still handles the release itself.
    return QObject::eventFilter(watched, event);
}

}  // namespace quorvi
