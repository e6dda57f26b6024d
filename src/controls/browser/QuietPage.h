#pragma once
#include <QWebEnginePage>

class QWebEngineView;

namespace quorvi {

// A web page that raises no box of its own: alert, confirm, prompt and the
// "leave this page?" question of beforeunload are answered without one (an
// alert is dropped, confirm and prompt are cancelled, the page is left), and
// every permission a page asks for (notifications, position, camera,
// microphone, screen capture, pointer lock) is refused. Full screen is
// refused too unless the page is made to allow it; then the view's window
// goes full screen and back. Each refusal is logged at debug level. Links of
// unknown schemes stay inside the page (keepUnknownSchemesInside).
class QuietPage : public QWebEnginePage {
    Q_OBJECT
  public:
    enum class FullScreen { Refused, Allowed };
    explicit QuietPage(QObject* parent = nullptr, FullScreen fullScreen = FullScreen::Refused);

  protected:
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                          const QString& defaultValue, QString* result) override;
};

// Gives `view` a quiet page of its own, before it loads anything; the page
// lives as long as the view.
QuietPage* giveQuietPage(QWebEngineView* view,
                         QuietPage::FullScreen fullScreen = QuietPage::FullScreen::Refused);

}  // namespace quorvi
