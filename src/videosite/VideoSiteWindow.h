#pragma once
#include <QString>
#include <QWidget>

#include "controls/browser/PageGuards.h"
#include "videosite/LinkExtraction.h"

class QWebEngineView;
class QWebEngineNewWindowRequest;

namespace quorvi {

struct Services;
class PartsStatusBar;

// The window for the video-sharing site: a browser on the site's pages whose
// new-window links play in the player window instead of opening a window.
class VideoSiteWindow : public QWidget {
    Q_OBJECT
  public:
    // Outer size of the design (client area plus the notional frame).
    static constexpr int kWidth = 878;
    static constexpr int kHeight = 615;

    VideoSiteWindow(Services& services, PlayerHandOver handOver, QWidget* parent = nullptr);

    // The browser's status text: the address of the link under the pointer.
    QString statusText() const { return statusText_; }
    LinkExtraction& extraction() { return *extraction_; }

    QWebEngineView* 超文本浏览框1 = nullptr;
    PartsStatusBar* 状态条1 = nullptr;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void showMessage(const QString& text);
    void onNewWindow(QWebEngineNewWindowRequest& request);

    Services& services_;
    LinkExtraction* extraction_ = nullptr;
    QString statusText_;
    NewWindowGate newWindows_;
};

inline const QString kVideoSiteUserGroup = QStringLiteral("QUORVI用户交流群：20091717");

}  // namespace quorvi
