#include "videosite/VideoSiteWindow.h"

#include "platform/Services.h"
#include "platform/ui/SizeLimiter.h"

namespace quorvi {

VideoSiteWindow::VideoSiteWindow(Services& services, QWidget* parent)
    : QWidget(parent), services_(services) {
    setObjectName(QStringLiteral("VideoSiteWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("QUORVI网络电影电视-优酷视频|解除播放窗口无法随意拉动大小"));
    resize(878 - SizeLimiter::kFrameWidth, 615 - SizeLimiter::kFrameHeight);
    SizeLimiter::install(this, 650, 400);
}

}  // namespace quorvi
