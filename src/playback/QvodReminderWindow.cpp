/*
 * Builds a fixed-size reminder dialog holding a word-wrapped message label and an 88×29 button
 * that sits 8 pixels in from the bottom-right corner. Clicking the button calls the stored
 * download-page callback and then accepts the dialog.
 */
#include "playback/QvodReminderWindow.h"

#include <QLabel>
#include <QPushButton>

#include "platform/ui/DesignUnits.h"
#include "platform/ui/SizeLimiter.h"

namespace quorvi {

QvodReminderWindow::QvodReminderWindow(OpenPage openDownloadPage, QWidget* parent)
    : QDialog(parent), openDownloadPage_(std::move(openDownloadPage)) {
    setObjectName(QStringLiteral("QvodReminderWindow"));
    setWindowTitle(QStringLiteral("QUORVI提醒："));
    setFixedSize(309 - SizeLimiter::kFrameWidth, 132 - SizeLimiter::kFrameHeight);

    标签1 = design::unit<QLabel>(this, "标签1", {0, 0, 304, 48});
    标签1->setWordWrap(true);
    标签1->setText(QStringLiteral(
        "软件自动检测到您的电脑中未有安装“快播播放器”。请立即下载安装，否则将会导致您无法正常观看在"
        "线电影点播中内容。"));

    按钮1 = design::button(this, "按钮1", {width() - 88 - 8, height() - 29 - 8, 88, 29},
                           QStringLiteral("我知道了！"));
    connect(按钮1, &QPushButton::clicked, this, [this] {
        // An empty OpenPage is skipped, so the button then only closes the dialog.
        if (openDownloadPage_) openDownloadPage_();
        accept();
    });
}

}  // namespace quorvi
