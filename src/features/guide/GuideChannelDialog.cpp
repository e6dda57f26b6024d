/*
 * Offers the guide's channels, one row per channel id, so the user can pin one to a channel, with
 * a first row "自动匹配" whose id is empty. Each row keeps its id under kIdRole and its case-folded
 * text under kTextRole; narrow hides rows whose folded text lacks the typed text and keeps a
 * visible row current, choose makes the row of a given id current, and chosen reads the id of the
 * current row.
 */
#include "features/guide/GuideChannelDialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/PlainText.h"

namespace quorvi {

namespace {

constexpr int kIdRole = Qt::UserRole;
constexpr int kTextRole = Qt::UserRole + 1;  // what the search field looks in, folded

}  // namespace

GuideChannelDialog::GuideChannelDialog(const QString& channelName,
                                       const std::vector<GuideChannelName>& names,
                                       const QString& current, QWidget* parent)
    : QDialog(parent), field_(new QLineEdit(this)), channels_(new QListWidget(this)) {
    setObjectName(QStringLiteral("GuideChannelDialog"));
    setWindowTitle(QStringLiteral("匹配节目指南 - %1").arg(channelName));
    auto* layout = new QVBoxLayout(this);
    auto* label =
        new PlainLabel(QStringLiteral("为“%1”选择节目指南中的频道：").arg(channelName), this);
    label->setWordWrap(true);
    layout->addWidget(label);
    field_->setPlaceholderText(QStringLiteral("搜索频道名称"));
    field_->setClearButtonEnabled(true);
    layout->addWidget(field_);
    layout->addWidget(channels_, 1);
    auto* automatic = new QListWidgetItem(QStringLiteral("自动匹配"), channels_);
    // The empty id stands for automatic matching, which chosen returns for this row.
    automatic->setData(kIdRole, QString());
    // One row per guide channel: its names, then its id. Names come from
    // guides and are shown as plain text by the list's items.
    for (size_t i = 0; i < names.size();) {
        const QString id = names[i].channel;
        QStringList shown;
        for (; i < names.size() && names[i].channel == id; ++i)
            if (!shown.contains(names[i].name)) shown << names[i].name;
        const QString text = shown.join(QStringLiteral(" / ")) + QStringLiteral("（%1）").arg(id);
        auto* item = new QListWidgetItem(text, channels_);
        item->setData(kIdRole, id);
        item->setData(kTextRole, text.toCaseFolded());
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Double-clicking a row, or Enter on it, accepts the dialog as OK does.
    connect(channels_, &QListWidget::itemActivated, this, &QDialog::accept);
    connect(field_, &QLineEdit::textChanged, this, &GuideChannelDialog::narrow);
    layout->addWidget(buttons);
    // Runs before anything is typed, so every row is visible; an id not in the list leaves 自动匹配
    // chosen.
    choose(current);
    resize(420, 480);
}

void GuideChannelDialog::narrow(const QString& typed) {
    const QString folded = typed.trimmed().toCaseFolded();
    QListWidgetItem* first = nullptr;
    // Starting at 1 keeps 自动匹配 visible at all times; it has no kTextRole. Empty typed text is
    // contained in every text, so clearing the field shows all rows again.
    for (int i = 1; i < channels_->count(); ++i) {
        QListWidgetItem* item = channels_->item(i);
        const bool shown = item->data(kTextRole).toString().contains(folded);
        item->setHidden(!shown);
        if (shown && !first) first = item;
    }
    QListWidgetItem* current = channels_->currentItem();
    // When the current row was hidden, the first visible match becomes current, or 自动匹配 when
    // nothing matches, so OK never returns the id of a hidden row.
    if (!current || current->isHidden())
        channels_->setCurrentItem(first ? first : channels_->item(0));
}

bool GuideChannelDialog::choose(const QString& id) {
    for (int i = 0; i < channels_->count(); ++i) {
        QListWidgetItem* item = channels_->item(i);
        // Hidden rows are passed over, so an id filtered out by the search falls back to row 0 and
        // false.
        if (!item->isHidden() && item->data(kIdRole).toString() == id) {
            channels_->setCurrentItem(item);
            return true;
        }
    }
    channels_->setCurrentRow(0);
    return false;
}

QString GuideChannelDialog::chosen() const {
    const QListWidgetItem* item = channels_->currentItem();
    // With no current row the result is empty, the same as choosing 自动匹配.
    return item ? item->data(kIdRole).toString() : QString();
}

}  // namespace quorvi
