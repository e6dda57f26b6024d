#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

class QWebEnginePage;
class QWebEngineView;
class QWidget;

namespace quorvi {

// One element of tag name "A": its text and target as the browser gives them.
struct Anchor {
    QString text;  // innerText
    QString href;  // absolute for a relative link, empty without a target
};
using Anchors = std::vector<Anchor>;

// How much of a document the anchor walk hands back, counted inside the
// page: a page of millions of anchors or of endless names costs the window
// nothing more than these.
struct AnchorWalkLimits {
    int anchors = 500000;
    int nameLength = 4096;
    int linkLength = 65536;
};

// The web-browser control on QtWebEngine. It holds one page, the last
// navigated document, for its whole life; the page is shown only when a view
// is attached (`showIn`), so a browser that is never shown loads and walks
// pages all the same. The page (and with the first page the web engine
// itself) is made when first needed, not with the browser.
class WebBrowser : public QObject {
    Q_OBJECT
  public:
    explicit WebBrowser(QObject* parent = nullptr);
    ~WebBrowser() override;

    // The page, made on the first call.
    QWebEnginePage* page() const;
    // Whether the page plays sound (also for a page not made yet).
    void setAudioMuted(bool muted);
    // A view of the page that fills `host` (created on the first call).
    QWebEngineView* showIn(QWidget* host);

    // Starts loading `address` (no target frame, post data or extra headers).
    void navigate(const QString& address);
    // The address of the document held now (or being loaded).
    QUrl address() const;
    // How many navigations were asked of this browser.
    int navigationCount() const { return navigations_; }

    // Walks the current document, inside the page, for every element of tag
    // name "A" in document order. `done` runs later on this thread with the
    // anchors (none when there is no document), unless `context` is gone by
    // then. The walk sees the document as it is when the page runs it.
    void walkAnchors(QObject* context, std::function<void(Anchors)> done);

    // Small limits let a test show them with a small page.
    void setWalkLimits(const AnchorWalkLimits& limits) { limits_ = limits; }
    const AnchorWalkLimits& walkLimits() const { return limits_; }

    // The walk's result as the page hands it back, turned into anchors.
    static Anchors anchorsFromWalk(const QString& walkResult);
    // The script that runs in the page.
    static QString anchorWalkScript(const AnchorWalkLimits& limits = {});

  signals:
    void loadStarted();
    void loadFinished(bool ok);

  private:
    struct WalkTransfer;
    void startWalk(std::shared_ptr<WalkTransfer> transfer);
    void readWalkPart(std::shared_ptr<WalkTransfer> transfer);
    void finishWalk(const std::shared_ptr<WalkTransfer>& transfer);

    mutable QWebEnginePage* page_ = nullptr;
    bool audioMuted_ = false;
    QPointer<QWebEngineView> view_;
    AnchorWalkLimits limits_;
    int navigations_ = 0;
};

}  // namespace quorvi
