#pragma once
#include <QObject>
#include <functional>

#include "platform/Services.h"

class QWidget;

namespace quorvi {

// The confirmation in front of every way out: closing MainWindow and the tray
// menu's "退出". "是" ends the P2P player's processes, opens the site in the
// browser and ends the program with 0; "否" hides MainWindow to the tray
// (minimises it when the desktop has no tray host).
class ExitPrompt : public QObject {
    Q_OBJECT
  public:
    using ExitProgram = std::function<void(int code)>;

    // `exitProgram` ends the event loop (QCoreApplication::exit by default).
    ExitPrompt(QWidget* window, Services& services, ExitProgram exitProgram = {},
               QObject* parent = nullptr);

    static QString text(const QString& siteBase);

    // How "否" puts the window away (default: hides it).
    void setHideWindow(std::function<void()> hide) { hideWindow_ = std::move(hide); }

    // Asks; true when the user chose to exit.
    bool ask();
    // What "是" does, without asking (the desktop's quit request).
    void exitNow();

  protected:
    // MainWindow's close query: the window never closes, it asks instead.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* window_;
    Services& services_;
    ExitProgram exitProgram_;
    std::function<void()> hideWindow_;
    bool asking_ = false;
};

}  // namespace quorvi
