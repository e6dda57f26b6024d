/*
 * Switches the shared video area between the FLV, P2P and media players. Each start computes the
 * area from the window's panels, moves its own player into it, parks the other two at zero size,
 * and stops or closes them. Only then does it hand over the link from linkToPlay. The FLV and P2P
 * starts also re-enable the seek bar.
 */
#include "playback/EngineStarts.h"

#include <QLineEdit>
#include <QScrollBar>

#include "hosting/QvodControl.h"
#include "platform/ShownAddress.h"
#include "playback/FlvPlayer.h"
#include "playback/MediaPlayer.h"
#include "playback/TimerInterval.h"
#include "playback/VideoArea.h"

namespace quorvi {

EngineStarts::EngineStarts(const PlaybackUnits& units, PlaybackEngines engines)
    : units_(units), engines_(engines) {}

QRect EngineStarts::ComputeVideoArea() const {
    return quorvi::ComputeVideoArea(units_.window, units_.菜单_分组框, units_.分割条,
                                    units_.控制_分组框);
}

void EngineStarts::enableSeeking() {
    units_.快进滑块条->setEnabled(true);
}

QString EngineStarts::linkToPlay() const {
    const QString shown = units_.地址编辑框->text();
    const QString link = units_.地址编辑框->property(kPlayLinkProperty).toString();
    // The stored link wins only while the box shows its password-hidden form. If the property
    // holds L, the box shows withoutPasswords(L), and that differs from L, then L is played.
    // Edited text, or a link with nothing hidden, plays as shown.
    return !link.isEmpty() && shown != link && withoutPasswords(link) == shown ? link : shown;
}

void EngineStarts::StartFlvEngine() {
    const QRect area = ComputeVideoArea();
    engines_.flv.Move(area.left(), area.top(), area.width(), area.height());
    // Parking at 0, 0, 0, 0 gives the idle players no size, so only the started player covers the
    // video area.
    engines_.qvod.Move(0, 0, 0, 0);
    engines_.media.move(0, 0, 0, 0);
    engines_.qvod.Stop();
    engines_.media.close();
    enableSeeking();
    engines_.flv.SetUrl(linkToPlay());
}

void EngineStarts::StartP2pEngine() {
    const QRect area = ComputeVideoArea();
    engines_.qvod.Move(area.left(), area.top(), area.width(), area.height());
    // The P2P player is stopped before its new URL is set, so the old film does not keep playing.
    engines_.qvod.Stop();
    engines_.flv.Move(0, 0, 0, 0);
    engines_.media.move(0, 0, 0, 0);
    engines_.flv.Stop();
    engines_.media.close();
    enableSeeking();
    engines_.qvod.URL(linkToPlay());
    engines_.qvod.play();
    // Runs the P2P monitor at 100 ms so that the seek bar and labels follow the new film.
    setTimerInterval(units_.快播时钟, 100);
}

void EngineStarts::StartMediaPlayerEngine() {
    StartMediaPlayerEngine({});
}

void EngineStarts::StartMediaPlayerEngine(const QVariantMap& loadOptions) {
    const QRect area = ComputeVideoArea();
    engines_.media.move(area.left(), area.top(), area.width(), area.height());
    engines_.flv.Move(0, 0, 0, 0);
    engines_.qvod.Move(0, 0, 0, 0);
    engines_.qvod.Stop();
    engines_.flv.Stop();
    // This start leaves the seek bar as it was: only the FLV and P2P starts call enableSeeking.
    engines_.media.setUrl(linkToPlay(), loadOptions);
}

}  // namespace quorvi
