#include "playback/StatusDisplay.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include "playback/FlvPlayer.h"
#include "playback/MediaPlayer.h"
#include "playback/ProgrammeActivation.h"
#include "playback/StatusTexts.h"
#include "playback/TimerInterval.h"

namespace quorvi {

StatusDisplay::StatusDisplay(const PlaybackUnits& units, FlvPlayer& flv, MediaPlayer& media,
                             QObject* parent)
    : QObject(parent), units_(units), flv_(flv), media_(media) {
    connect(&media_, &MediaPlayer::openStateChange, this, &StatusDisplay::onOpenState);
    connect(&media_, &MediaPlayer::playStateChange, this, [this] { onPlayState(); });
    connect(units_.流媒体实时时钟, &QTimer::timeout, this, &StatusDisplay::positionTick);
    connect(units_.流媒体缓冲时钟, &QTimer::timeout, this, &StatusDisplay::bufferingTick);
    connect(units_.流媒体播放时钟, &QTimer::timeout, this, &StatusDisplay::fiveSecondTick);
    connect(units_.当前播放状态, &QTimer::timeout, this, &StatusDisplay::flvStateTick);
    connect(units_.实时时钟, &QTimer::timeout, this, &StatusDisplay::flvTimeTick);
}

void StatusDisplay::prepareMediaPlayer() {
    units_.时间标签->clear();
    units_.状态标签->clear();
    media_.fetchControls();
    media_.fetchSettings();
    dispatchPut(media_.settings(), QStringLiteral("autoStart"), true);
    media_.put(QStringLiteral("stretchToFit"), true);
}

void StatusDisplay::writeMediaStatus(const QString& text) {
    writeAndShow(units_.状态标签,
                 QStringLiteral(" ") + text + currentProgrammeName(units_.节目列表框流媒体));
}

void StatusDisplay::onOpenState(int state) {
    if (state == 1) media_.releaseNetwork();
    writeMediaStatus(openStateText(state));
}

void StatusDisplay::onPlayState() {
    const int state = media_.playState();
    QScrollBar* seek = units_.快进滑块条;
    switch (state) {
        case 1:
        case 8:
            units_.流媒体实时时钟->stop();
            units_.流媒体缓冲时钟->stop();
            dispatchCall(media_.controls(), QStringLiteral("stop"));
            break;
        case 2:
            units_.流媒体实时时钟->stop();
            break;
        case 3:
            seek->setMaximum(10);
            seek->setValue(0);
            seek->setEnabled(false);
            setTimerInterval(units_.流媒体实时时钟, 1000);
            setTimerInterval(units_.流媒体播放时钟, 5000);
            break;
        case 6:
            setTimerInterval(units_.流媒体缓冲时钟, 600);
            break;
        case 9:
            units_.时间标签->clear();
            break;
        case 10:
            seek->setMaximum(100);
            seek->setValue(0);
            break;
        default:
            break;
    }
    writeMediaStatus(playStateText(state));
}

void StatusDisplay::positionTick() {
    writeAndShow(
        units_.时间标签,
        dispatchGet(media_.controls(), QStringLiteral("currentPositionString")).toString());
}

void StatusDisplay::bufferingTick() {
    media_.releaseNetwork();
    media_.fetchNetwork();
    const int buffered = dispatchGet(media_.network(), QStringLiteral("bufferingProgress")).toInt();
    const int downloaded =
        dispatchGet(media_.network(), QStringLiteral("downloadProgress")).toInt();
    writeAndShow(units_.状态标签,
                 QStringLiteral(" 正在缓冲 %1%  已下载 %2%").arg(buffered).arg(downloaded));
}

void StatusDisplay::fiveSecondTick() {
    units_.流媒体播放时钟->stop();
    writeAndShow(units_.状态标签, QString());
}

void StatusDisplay::flvStateTick() {
    if (!units_.选择框1->isChecked()) return;
    const int state = static_cast<int>(flv_.GetState());
    units_.状态标签->setText(flvStatePrefix(state) + currentProgrammeName(units_.节目列表框));
}

void StatusDisplay::flvTimeTick() {
    if (!units_.选择框1->isChecked()) return;
    QScrollBar* seek = units_.快进滑块条;
    const int total = flv_.GetTotalSeconds();
    if (seek->maximum() != total) seek->setMaximum(total);
    seek->setValue(flv_.GetPlaySeconds());
    units_.时间标签->setText(flv_.QueryTimeText());
}

}  // namespace quorvi
