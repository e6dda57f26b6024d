/*
 * Builds the about window, a top-level window of five labels and a button placed at design
 * coordinates, deleted when it is closed. The site-address label also works as a link: the window
 * filters that label's events, and a left press opens the site through the shell service. The
 * button closes the window.
 */
#include "services/AboutWindow.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "platform/Services.h"
#include "platform/ui/DesignUnits.h"
#include "platform/ui/SizeLimiter.h"

namespace quorvi {

// The description is plain text with its own line breaks. The constructor escapes it and wraps it
// in a pre-wrap paragraph, so the label keeps those breaks and blanks.
const QString AboutWindow::kDescription = QStringLiteral(
    "感谢您使用我们的产品! \n\n"
    "本播放器专注于网络电视平台的开发，结合平台制作网络电影点播等功能的渗入。软件综合功能更强大。"
    "避出单一性质。我们拥有丰富的网络资源。努力打造中国最全的网络电视平台软件。成长路上，我们一直在"
    "努力！！！");

namespace {
using design::button;

QLabel* label(QWidget* parent, const char* name, QRect geometry, const QString& text) {
    auto* l = design::unit<QLabel>(parent, name, geometry);
    l->setText(text);
    return l;
}
}  // namespace

AboutWindow::AboutWindow(Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window), services_(services) {
    setObjectName(QStringLiteral("AboutWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("QUORVI网络电影电视-关于我们"));
    // The constants are the design's outer size, so the notional frame is taken off to get the
    // client size that resize() expects.
    resize(kWidth - SizeLimiter::kFrameWidth, kHeight - SizeLimiter::kFrameHeight);

    标签1 = label(this, "标签1", {9, 16, 331, 32},
                  QStringLiteral("QUORVI网络电影电视 V1.7　　QUORVI工作室 出品"));
    标签2 = label(this, "标签2", {9, 59, 88, 24}, QStringLiteral("唯一官方网站："));
    标签3 = label(this, "标签3", {97, 58, 128, 24}, services_.settings.siteBase);
    // The filter is installed on 标签3 alone, so eventFilter only has this label's events to single
    // out.
    标签3->installEventFilter(this);
    // The design's 81 pixels hold six lines of the classic 12-pixel Chinese UI
    // font set solid; the same text and line breaks, drawn that tightly.
    标签4 = label(this, "标签4", {9, 93, 344, 81},
                  QStringLiteral("<p style=\"font-size:12px; line-height:85%; margin:0; "
                                 "white-space:pre-wrap\">%1</p>")
                      .arg(kDescription.toHtmlEscaped()));
    // Rich text is set outright so the HTML wrapper is drawn as formatting and not shown as
    // literal text.
    标签4->setTextFormat(Qt::RichText);
    标签4->setWordWrap(true);
    标签4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    标签5 = label(this, "标签5", {10, 184, 96, 24}, QStringLiteral("当前版本：V1.7"));
    按钮1 = button(this, "按钮1", {244, 176, 96, 32}, QStringLiteral("确定"));
    connect(按钮1, &QPushButton::clicked, this, &QWidget::close);
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only a left press on 标签3 is taken; returning true keeps the label from handling it, and
    // every other event goes on to the base filter.
    if (watched == 标签3 && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        services_.shell->openUrl(services_.settings.siteBase);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quorvi
