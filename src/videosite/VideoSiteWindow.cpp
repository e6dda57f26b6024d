#include "videosite/VideoSiteWindow.h"

#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "controls/browser/QuietPage.h"
#include "platform/Services.h"
#include "platform/ui/PartsStatusBar.h"
#include "platform/ui/SizeLimiter.h"
#include "videosite/LinkKinds.h"

namespace quorvi {

namespace {
// The browser gives a hovered link percent-encoded. A private link is shown
// (and taken apart) as the page wrote it: its filler markers and any embed
// text in it are written out, not escaped.
QString statusTextOf(const QString& hovered) {
    const QString written = QUrl::fromPercentEncoding(hovered.toUtf8());
    return isPrivateLink(written) ? written : hovered;
}

// The home address is given without scheme; the browser goes there by http.
QUrl homeAddress(const QString& home) {
    return QUrl(home.contains(QLatin1String("://")) ? home : QStringLiteral("http://") + home);
}
}  // namespace

VideoSiteWindow::VideoSiteWindow(Services& services, PlayerHandOver handOver, QWidget* parent)
    : QWidget(parent), services_(services) {
    setObjectName(QStringLiteral("VideoSiteWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("QUORVI网络电影电视-优酷视频|解除播放窗口无法随意拉动大小"));

    超文本浏览框1 = new QWebEngineView(this);
    超文本浏览框1->setObjectName(QStringLiteral("超文本浏览框1"));
    状态条1 = new PartsStatusBar(this, {220, 50, -1});
    状态条1->setObjectName(QStringLiteral("状态条1"));
    状态条1->setPartText(0, kVideoSiteUserGroup);
    状态条1->setPartText(1, QStringLiteral("状态："));

    extraction_ = new LinkExtraction(*services_.http, services_.settings.fillerMarker,
                                     {std::move(handOver), [this] { showMinimized(); }}, this);

    // Links of schemes the browser does not know (the private "HEHE://"
    // links) are never handed to other programs; the page raises no box and
    // gets no permission, but the site's player may go full screen.
    QWebEnginePage* page = giveQuietPage(超文本浏览框1, QuietPage::FullScreen::Allowed);
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            showMessage(QStringLiteral("正在转向 “") + info.url().toString() + QStringLiteral("”"));
    });
    connect(page, &QWebEnginePage::loadProgress, this, [this](int progress) {
        showMessage(QStringLiteral("已经载入 ") + QString::number(progress) + QStringLiteral(" %"));
    });
    // Every load ends ready, a failed one too: the view then shows its error page.
    connect(page, &QWebEnginePage::loadFinished, this,
            [this] { showMessage(QStringLiteral("准备就绪")); });
    connect(page, &QWebEnginePage::linkHovered, this, [this](const QString& link) {
        statusText_ = statusTextOf(link);
        showMessage(statusText_);
    });
    connect(page, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { onNewWindow(request); });

    // Created: the size limiter, then the site's home page.
    resize(kWidth - SizeLimiter::kFrameWidth, kHeight - SizeLimiter::kFrameHeight);
    SizeLimiter::install(this, 650, 400);
    超文本浏览框1->load(homeAddress(services_.settings.videoSiteHome));
}

void VideoSiteWindow::showMessage(const QString& text) {
    状态条1->setPartText(2, text);
}

void VideoSiteWindow::onNewWindow(QWebEngineNewWindowRequest& request) {
    // Only the user's own clicks and keys count, at most one a second: the
    // page's scripts cannot fill the player with windows.
    if (!newWindows_.admit(request.isUserInitiated())) return;
    // The link is the status text of the moment. A link opened from the
    // keyboard shows none; then the address the user asked for stands in.
    QString link = statusText_;
    if (link.isEmpty()) link = request.requestedUrl().toString();
    if (!link.isEmpty()) extraction_->request(link);
    // The request is left unanswered: the browser opens no window of its own.
}

void VideoSiteWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isFullScreen()) {
        // The site's player in full screen: the page has the whole screen.
        超文本浏览框1->setGeometry(rect());
        return;
    }
    const int outerWidth = width() + SizeLimiter::kFrameWidth;
    const int outerHeight = height() + SizeLimiter::kFrameHeight;
    超文本浏览框1->setGeometry(0, 0, std::max(0, outerWidth - 5), std::max(0, outerHeight - 60));
}

}  // namespace quorvi
