#pragma once
#include <QString>

#include "platform/Dialogs.h"

namespace quorvi {

// A design-time file dialog unit (MainWindow's `通用对话框1`): its filter,
// default extension, initial folder and last chosen file name stay in force
// across uses, whoever opens it.
class CommonDialog {
  public:
    explicit CommonDialog(Dialogs& dialogs) : dialogs_(dialogs) {}

    void setFilter(const QString& filter) { filter_ = filter; }
    QString filter() const { return filter_; }
    void setDefaultExtension(const QString& ext) { defaultExtension_ = ext; }
    void setInitialFolder(const QString& folder) { initialFolder_ = folder; }
    void setFileName(const QString& name) { fileName_ = name; }
    // The last chosen full path (kept when a later use is cancelled).
    QString fileName() const { return fileName_; }

    // Opens the dialog; true when the user chose a file (fileName() then holds it).
    bool openFile(QWidget* parent);
    bool saveFile(QWidget* parent);

  private:
    bool run(QWidget* parent, bool save);

    Dialogs& dialogs_;
    QString filter_;
    QString defaultExtension_;
    QString initialFolder_;
    QString fileName_;
    int filterIndex_ = 0;
};

}  // namespace quorvi
