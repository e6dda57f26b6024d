/*
 * Checks and edits a channel list's own guide addresses and time offset. checkGuideSetting splits
 * the typed addresses, turns each into a URL through playlistAddressFromInput, drops repeats and
 * reads the offset in the C locale, returning either a setting or the first problem it meets. The
 * dialog fills two fields from the current setting, and its accept runs the same check, so the
 * window closes only when the check yields a setting; otherwise the problem is shown and the
 * fields keep what was typed.
 */
#include "features/channels/GuideSettingDialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "platform/ui/PlainText.h"
#include "sources/PlaylistFetch.h"

namespace quorvi {

GuideSettingCheck checkGuideSetting(const QString& addresses, const QString& offset) {
    GuideSettingCheck out;
    GuideSetting setting;
    // Any new line switches to one address per line, so a path containing spaces or commas stays
    // whole; otherwise ASCII commas, full-width commas and whitespace all separate, so "a.xml,
    // b.xml c.xml" gives three parts.
    const bool byLine = addresses.contains(QLatin1Char('\n'));
    const QStringList parts =
        addresses.split(byLine ? QRegularExpression(QStringLiteral("[\\r\\n]+"))
                               : QRegularExpression(QStringLiteral("[,，\\s]+")),
                        Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QString text = part.trimmed();
        // A line holding only spaces survives SkipEmptyParts but is empty once trimmed, so it is
        // skipped here.
        if (text.isEmpty()) continue;
        const QUrl url = playlistAddressFromInput(text);
        // The first unusable address ends the whole check: no setting is returned, not even the
        // addresses read before it.
        if (url.isEmpty()) {
            out.problem = QStringLiteral("节目指南地址无效：%1").arg(text);
            return out;
        }
        // Only local paths are checked for existence, and they must name a regular file;
        // http/https addresses are taken unread.
        if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isFile()) {
            out.problem = QStringLiteral("找不到节目指南文件：%1").arg(url.toLocalFile());
            return out;
        }
        const QString address = url.toString();
        // Repeats are compared by their URL text; the first one is kept and the typed order is
        // preserved.
        if (!setting.addresses.contains(address)) setting.addresses.append(address);
    }
    QString hours = offset.trimmed();
    // The plus sign is dropped so that "+8" and "8" are read alike.
    if (hours.startsWith(QLatin1Char('+'))) hours.remove(0, 1);
    if (!hours.isEmpty()) {
        bool ok = false;
        // The C locale always reads a dot as the decimal point, whatever the user's locale, so
        // "-1.5" gives -1.5; an empty offset leaves 0.
        setting.offsetHours = QLocale::c().toDouble(hours, &ok);
        // Both bounds are inclusive: 24 and -24 pass, while 24.5 or text such as "8h" fails.
        if (!ok || setting.offsetHours < -24 || setting.offsetHours > 24) {
            out.problem = QStringLiteral("时间偏移须是 -24 到 24 之间的小时数");
            return out;
        }
    }
    out.setting = setting;
    return out;
}

GuideSettingDialog::GuideSettingDialog(const QString& listName, const QStringList& listGuides,
                                       const GuideSetting& current, Dialogs& dialogs,
                                       QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), setting_(current) {
    setObjectName(QStringLiteral("GuideSettingDialog"));
    setWindowTitle(QStringLiteral("设置节目指南 - %1").arg(listName));
    auto* layout = new QVBoxLayout(this);
    auto* listLabel = new PlainLabel(
        listGuides.isEmpty()
            ? QStringLiteral("列表未提供节目指南。")
            : QStringLiteral("列表的节目指南：%1").arg(listGuides.join(QStringLiteral("，"))),
        this);
    listLabel->setWordWrap(true);
    layout->addWidget(listLabel);
    auto* form = new QFormLayout;
    // The addresses are joined with a comma, one of the separators checkGuideSetting splits on
    // again.
    addresses_ = new QLineEdit(current.addresses.join(QStringLiteral(", ")), this);
    addresses_->setObjectName(QStringLiteral("guideAddresses"));
    addresses_->setPlaceholderText(QStringLiteral("http://…/guide.xml.gz，多个地址用逗号分隔"));
    // An offset of 0 is shown as an empty field so that the placeholder appears; an empty field
    // reads back as 0.
    offset_ = new QLineEdit(
        current.offsetHours == 0 ? QString() : QLocale::c().toString(current.offsetHours), this);
    offset_->setObjectName(QStringLiteral("guideOffset"));
    offset_->setPlaceholderText(QStringLiteral("例如 +8 或 -1.5"));
    form->addRow(QStringLiteral("节目指南地址："), addresses_);
    form->addRow(QStringLiteral("时间偏移（小时）："), offset_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(460, sizeHint().height());
}

// Overrides OK: setting_ changes only when the check succeeds, so after a cancel or a failed check
// setting() still returns the value the dialog was opened with.
void GuideSettingDialog::accept() {
    const GuideSettingCheck check = checkGuideSetting(addresses_->text(), offset_->text());
    if (!check.setting) {
        MessageBoxRequest box;
        box.title = windowTitle();
        box.text = check.problem;
        box.icon = MsgIcon::Warning;
        dialogs_.message(this, box);
        // Returning without QDialog::accept keeps the window open for another try.
        return;
    }
    setting_ = *check.setting;
    QDialog::accept();
}

}  // namespace quorvi
