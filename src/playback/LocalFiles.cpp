/*
 * Plays a chosen or named local file with the P2P player. It hands the path to the player and sets
 * the engine check boxes to P2P. It then parks and stops the FLV and media players, moves the P2P
 * player into the video area, and starts it with the monitor at 50 ms.
 */
#include "playback/LocalFiles.h"

#include <QCheckBox>

#include "hosting/QvodControl.h"
#include "platform/CommonDialog.h"
#include "playback/FlvPlayer.h"
#include "playback/MediaPlayer.h"
#include "playback/TimerInterval.h"

namespace quorvi {

namespace {
const QString kCaption = QStringLiteral("QUORVI网络电影电视 V1.7");
}

LocalFiles::LocalFiles(const PlaybackUnits& units, PlaybackEngines engines, EngineStarts& starts,
                       CommonDialog& dialog, QObject* parent)
    : QObject(parent), units_(units), engines_(engines), starts_(starts), dialog_(dialog) {}

void LocalFiles::OpenLocalFile() {
    if (!dialog_.openFile(units_.window)) return;
    PlayLocalFile(dialog_.fileName());
}

void LocalFiles::PlayLocalFile(const QString& path) {
    if (path.isEmpty()) return;
    QvodControl& qvod = engines_.qvod;
    // The path the P2P player already has is ignored, so opening the same file twice does not
    // restart it.
    if (qvod.URL() == path) return;
    const int state = qvod.PlayState();
    // States 2 through 11 are stopped before the new file is given.
    if (state >= 2 && state <= 11) qvod.Stop();
    // Given as a local file: the P2P player plays a path from no other place.
    qvod.LocalFile(path);
    // The engine indicator shows P2P as the engine in use.
    units_.选择框2->setChecked(true);
    units_.选择框1->setChecked(false);
    units_.选择框3->setChecked(false);
    engines_.flv.Move(0, 0, 0, 0);
    engines_.flv.Stop();
    engines_.media.move(0, 0, 0, 0);
    engines_.media.close();
    const QRect area = starts_.ComputeVideoArea();
    qvod.Move(area.left(), area.top(), area.width(), area.height());
    starts_.enableSeeking();
    qvod.play();
    units_.window->setWindowTitle(kCaption);
    // A faster monitor than the 100 ms of a P2P link start.
    setTimerInterval(units_.快播时钟, 50);
    emit opened(path);
}

}  // namespace quorvi
