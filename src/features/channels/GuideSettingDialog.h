#pragma once
#include <QDialog>
#include <QStringList>
#include <optional>

class QLineEdit;

namespace quorvi {

class Dialogs;

// What the user typed into the guide setting of a list, checked.
struct GuideSetting {
    QStringList addresses;  // http/https addresses and local files (as file:// URLs)
    double offsetHours = 0;
};
struct GuideSettingCheck {
    std::optional<GuideSetting> setting;
    QString problem;  // a short text when the input cannot be used
};
// Addresses separated by commas, spaces or new lines (a path with spaces:
// one per line); the offset in hours, "+8", "-1.5" or empty for none.
GuideSettingCheck checkGuideSetting(const QString& addresses, const QString& offset);

// "设置节目指南…" of a channel list: its own guide addresses and a time
// offset. Input that cannot be used is named in a message box (through the
// dialogs service) and the window stays open.
class GuideSettingDialog : public QDialog {
    Q_OBJECT
  public:
    GuideSettingDialog(const QString& listName, const QStringList& listGuides,
                       const GuideSetting& current, Dialogs& dialogs, QWidget* parent = nullptr);

    // The accepted setting (after OK).
    const GuideSetting& setting() const { return setting_; }

    void accept() override;

  private:
    Dialogs& dialogs_;
    QLineEdit* addresses_;
    QLineEdit* offset_;
    GuideSetting setting_;
};

}  // namespace quorvi
