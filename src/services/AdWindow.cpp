#include "services/AdWindow.h"

#include <QMoveEvent>
#include <QTimer>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "controls/browser/QuietPage.h"
#include "platform/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DesignUnits.h"
#include "platform/ui/SizeLimiter.h"

namespace quorvi {

AdWindow::AdWindow(Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window), services_(services) {
    setObjectName(QStringLiteral("AdWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("公告：如果支持我们，请点下广告"));
    resize(kWidth - SizeLimiter::kFrameWidth, kHeight - SizeLimiter::kFrameHeight);

    // The browser is larger than its frame and sits at negative offsets, so the
    // frame cuts off its borders and scroll bars.
    画板1 = design::unit<Canvas>(this, "画板1", {-2, 0, 301, 250});
    超文本浏览框1 = design::unit<QWebEngineView>(画板1, "超文本浏览框1", {-11, -17, 344, 296});
    // A click on the advert that asks for a new window opens it in the user's
    // browser; the page's own scripts open nothing, and a click at most one a second.
    // The page raises no box and gets no permission.
    giveQuietPage(超文本浏览框1);
    connect(超文本浏览框1->page(), &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) {
                const QUrl url = request.requestedUrl();
                if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
                    return;
                if (newWindows_.admit(request.isUserInitiated()))
                    services_.shell->openUrl(url.toString());
            });
    超文本浏览框1->load(QUrl(services_.settings.siteBase + QStringLiteral("/guanggao2.asp")));

    const QSize screen = services_.screen ? services_.screen->size() : QSize(1024, 768);
    move(startPosition(screen));
    targetTop_ = targetTopFor(screen);

    时钟1 = design::timer(this, "时钟1", 1);
    connect(时钟1, &QTimer::timeout, this, &AdWindow::slideTick);
    slideWhileBelowTarget();
    // The second clock has no action: it is kept with its interval, never started.
    时钟2 = design::timer(this, "时钟2", 1000);
}

QPoint AdWindow::startPosition(QSize screen) {
    return {screen.width() - kWidth, screen.height()};
}

int AdWindow::targetTopFor(QSize screen) {
    return screen.height() - kHeight - kBottomClearance;
}

void AdWindow::slideTick() {
    if (y() > targetTop_) move(x(), y() - 1);
    if (y() <= targetTop_) 时钟1->stop();
}

void AdWindow::slideWhileBelowTarget() {
    if (y() > targetTop_ && !时钟1->isActive()) 时钟1->start();
}

void AdWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (时钟1) slideWhileBelowTarget();
}

}  // namespace quorvi
