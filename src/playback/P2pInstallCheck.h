#pragma once
#include <QString>

class QWidget;

namespace quorvi {

class Dialogs;
class Registry;
class Shell;

// Start-up check for the P2P player: when the file that the registry's App
// Paths entry points to does not exist, QvodReminderWindow is run modally
// (the caller goes on when it is closed). Runs before anything is downloaded.
class P2pInstallCheck {
  public:
    P2pInstallCheck(const Registry& registry, Shell& shell, Dialogs& dialogs, QString downloadPage);

    bool playerInstalled() const;
    // Returns whether the reminder was shown.
    bool run(QWidget* parent);

  private:
    const Registry& registry_;
    Shell& shell_;
    Dialogs& dialogs_;
    QString downloadPage_;
};

}  // namespace quorvi
