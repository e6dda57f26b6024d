#pragma once
#include <QObject>
#include <functional>

#include "app/MainUi.h"

class QWindow;

namespace quorvi {

// A left press on the cover over the video area (not in full screen, that is
// while the control strip is visible), the backdrop, the status bar or the
// cover over the status texts moves MainWindow as if its caption were held.
class WindowDragging : public QObject {
    Q_OBJECT
  public:
    // `startMove` hands the move to the window system (QWindow::startSystemMove
    // by default) and answers whether it took it.
    using StartMove = std::function<bool(QWindow*)>;

    explicit WindowDragging(const MainUi& ui, StartMove startMove = {}, QObject* parent = nullptr);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    MainUi ui_;
    StartMove startMove_;
};

}  // namespace quorvi
