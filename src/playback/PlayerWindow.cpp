/*
 * Builds a window of its own that hosts one MediaPlayer in 播放器1, with a four-part status bar over
 * it, and keeps the player sized to the window. play() only hands the constructed player a URL,
 * and resizeEvent() stretches the host and keeps the status bar on top.
 */
#include "playback/PlayerWindow.h"

#include <algorithm>

#include "platform/ui/DesignUnits.h"
#include "platform/ui/PartsStatusBar.h"
#include "platform/ui/SizeLimiter.h"
#include "playback/MediaPlayer.h"

namespace quorvi {

PlayerWindow::PlayerWindow(const ComponentFactory& mediaPlayer, const QString& siteAddress,
                           QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("PlayerWindow"));
    // Deleting on close ends playback and lets PlaybackRemote's QPointer to the window become
    // null.
    setAttribute(Qt::WA_DeleteOnClose);
    // Sizes are given as outer sizes and made client sizes by subtracting SizeLimiter's frame.
    resize(681 - SizeLimiter::kFrameWidth, 525 - SizeLimiter::kFrameHeight);

    播放器1 = design::unit<QWidget>(this, "播放器1", {0, 0, 632, 472});
    状态条1 = new PartsStatusBar(this, {160, 360, -1});
    状态条1->setObjectName(QStringLiteral("状态条1"));
    状态条1->setPartText(0, siteAddress);
    状态条1->setPartText(1, kPlayerWindowSlogan);
    状态条1->setPartText(2, kPlayerWindowChatGroup);
    状态条1->dock();
    状态条1->raise();

    player_ = new MediaPlayer(播放器1, mediaPlayer, this);

    // Created: the size limiter, then the player's three settings.
    SizeLimiter::install(this, 350, 300);
    player_->put(QStringLiteral("uiMode"), QStringLiteral("none"));
    player_->put(QStringLiteral("windowlessVideo"), true);
    player_->put(QStringLiteral("stretchToFit"), true);
}

PlayerWindow::~PlayerWindow() = default;

void PlayerWindow::play(const QString& address) {
    player_->setUrl(address);
}

void PlayerWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // From the outer size: the player as wide as the window, 60 less in height.
    const int outerWidth = width() + SizeLimiter::kFrameWidth;
    const int outerHeight = height() + SizeLimiter::kFrameHeight;
    // With the initial size, the outer size is 681 by 525, so the host becomes 681 wide and 465
    // high. The max keeps a very small window from giving a negative height.
    播放器1->setGeometry(播放器1->x(), 播放器1->y(), outerWidth, std::max(0, outerHeight - 60));
    // Raised after the host's new geometry so that the bar stays above it.
    状态条1->raise();
}

}  // namespace quorvi
