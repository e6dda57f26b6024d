#pragma once
#include <QObject>

#include "playback/FlvPlayer.h"

class QWidget;

namespace quorvi {

// Keeps right-button presses and releases from a window and every window
// inside it that exists at installation; a press calls the callback (if any)
// with x, y and 0. Left clicks and everything else pass. A window is covered
// once: a later installation leaves its first callback in force.
class RightClickSuppression : public QObject {
    Q_OBJECT
  public:
    static void install(QWidget* window, RightClickCallback callback);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using QObject::QObject;
    static RightClickSuppression& instance();
    void cover(QWidget* window, const RightClickCallback& callback);

    QHash<const QObject*, RightClickCallback> records_;
};

}  // namespace quorvi
