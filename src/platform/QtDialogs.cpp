/*
 * Qt implementations of the dialog service: message boxes whose own labelled buttons map to
 * MsgResult, a text box, an input box with a browse button, and open and save dialogs sharing one
 * helper. Most entries first check terminationRequested() and answer as if cancelled. Message and
 * file results are checked again after exec(), so a box closed by termination never counts as
 * confirmed.
 */
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "platform/QuitOnSignal.h"
#include "platform/ui/PlainText.h"

namespace quorvi {

// Once the program has been asked to end, no box opens any more: each is
// answered as if closed, and a box already open closes with the event loops.
void Dialogs::runWindow(QDialog& window) {
    if (terminationRequested()) return;
    window.exec();
}

QStringList qtFileFilters(const QString& filter) {
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Entries come in pairs, and a trailing description without a pattern is dropped:
    // "Text|*.txt;*.log|All" gives only "Text (*.txt *.log)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out;
}

MsgResult QtDialogs::message(QWidget* parent, const MessageBoxRequest& r) {
    // Answers with the negative choice, or Ok when Ok is the only button.
    if (terminationRequested())
        return r.buttons == MsgButtons::Ok      ? MsgResult::Ok
               : r.buttons == MsgButtons::YesNo ? MsgResult::No
                                                : MsgResult::Cancel;
    QMessageBox box(parent);
    box.setWindowTitle(r.title);
    // A box may quote what a server or a page said: shown as written, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(r.text);
    switch (r.icon) {
        case MsgIcon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case MsgIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MsgIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MsgIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
    }
    // The buttons carry custom labels, so the answer is read by comparing the clicked button
    // rather than a standard button code.
    QPushButton* affirm = nullptr;
    QPushButton* deny = nullptr;
    switch (r.buttons) {
        case MsgButtons::Ok:
            affirm = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
            break;
        case MsgButtons::OkCancel:
            affirm = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
            deny = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
            break;
        case MsgButtons::YesNo:
            affirm = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
            deny = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
            break;
    }
    if (r.systemModal) {
        box.setWindowModality(Qt::ApplicationModal);
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    box.exec();
    const bool affirmed =
        !terminationRequested() && box.clickedButton() == static_cast<QAbstractButton*>(affirm);
    switch (r.buttons) {
        case MsgButtons::Ok:
            // With a single button, every way of closing the box is Ok.
            return MsgResult::Ok;
        case MsgButtons::OkCancel:
            return affirmed ? MsgResult::Ok : MsgResult::Cancel;
        case MsgButtons::YesNo:
            return affirmed ? MsgResult::Yes : MsgResult::No;
    }
    (void)deny;
    return MsgResult::Cancel;
}

// An input box with a "浏览…" button beside its field.
std::optional<QString> QtDialogs::inputOrFile(QWidget* parent, const InputBoxRequest& r,
                                              const FileDialogRequest& browseRequest) {
    QDialog box(parent);
    box.setWindowTitle(r.title);
    // Every widget and layout is owned by the stack-held box and is destroyed with it on return.
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(new PlainLabel(r.prompt, &box));
    auto* row = new QHBoxLayout;
    auto* field = new QLineEdit(r.initialText, &box);
    field->setMinimumWidth(320);
    auto* browse = new QPushButton(QStringLiteral("浏览…"), &box);
    row->addWidget(field);
    row->addWidget(browse);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    // `box` and `browseRequest` are captured by reference; this is sound because the lambda can
    // run only during box.exec().
    QObject::connect(browse, &QPushButton::clicked, &box, [this, &box, field, &browseRequest] {
        // A cancelled file dialog leaves the field unchanged.
        if (const auto chosen = openFile(&box, browseRequest)) field->setText(chosen->path);
    });
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return field->text();
}

std::optional<QString> QtDialogs::input(QWidget* parent, const InputBoxRequest& r) {
    if (terminationRequested()) return std::nullopt;
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, r.title, r.prompt, QLineEdit::Normal, r.initialText, &ok);
    // `ok` separates a cancelled box from a confirmed empty text.
    if (!ok) return std::nullopt;
    return text;
}

namespace {
std::optional<FileDialogResult> runFileDialog(QWidget* parent, const FileDialogRequest& r,
                                              QFileDialog::AcceptMode mode) {
    if (terminationRequested()) return std::nullopt;
    QFileDialog dialog(parent, r.title, r.initialFolder);
    dialog.setAcceptMode(mode);
    // Opening accepts only an existing file; saving also accepts a new name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    const QStringList filters = qtFileFilters(r.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // QList::value falls back to the first filter when filterIndex is out of range.
        dialog.selectNameFilter(filters.value(r.filterIndex, filters.first()));
    }
    // Qt appends the suffix only when the typed name has none.
    if (!r.defaultExtension.isEmpty()) dialog.setDefaultSuffix(r.defaultExtension);
    if (!r.fileName.isEmpty()) dialog.selectFile(r.fileName);
    if (dialog.exec() != QDialog::Accepted || terminationRequested() ||
        dialog.selectedFiles().isEmpty())
        return std::nullopt;
    FileDialogResult out;
    // Made absolute so callers get a full path whatever the dialog reports.
    out.path = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    // indexOf gives -1 when the selected filter is not in the list, for example when no filters
    // were set; this is clamped to 0.
    out.filterIndex = std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
    return out;
}
}  // namespace

std::optional<FileDialogResult> QtDialogs::openFile(QWidget* parent, const FileDialogRequest& r) {
    // Both open and save go through runFileDialog and differ only in the accept mode.
    return runFileDialog(parent, r, QFileDialog::AcceptOpen);
}

std::optional<FileDialogResult> QtDialogs::saveFile(QWidget* parent, const FileDialogRequest& r) {
    return runFileDialog(parent, r, QFileDialog::AcceptSave);
}

}  // namespace quorvi
