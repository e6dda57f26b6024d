#include "controls/browser/WebBrowser.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWidget>

#include "controls/browser/PageGuards.h"
#include "platform/BackgroundWork.h"

namespace quorvi {

namespace {

// Runs in a world of its own, so the page's scripts cannot change what the
// walk reads (a page redefining JSON or the DOM accessors sees nothing of it).
// The anchors come back as one JSON text [text0, href0, text1, href1, ...],
// bounded inside the page: %1 anchors at most, names cut to %2 characters
// and links to %3 (the walk's AnchorWalkLimits).
const QString kAnchorWalk = QStringLiteral(R"JS(
(function () {
  var all = document.getElementsByTagName("A");
  var n = Math.min(all.length, %1);
  var out = new Array(2 * n);
  for (var i = 0; i < n; i++) {
    var e = all[i];
    var text = e.innerText;
    var href = e.href;
    out[2 * i] = typeof text === "string" ? text.slice(0, %2) : "";
    out[2 * i + 1] = typeof href === "string" ? href.slice(0, %3) : "";
  }
  return JSON.stringify(out);
})()
)JS");

}  // namespace

WebBrowser::WebBrowser(QObject* parent) : QObject(parent) {}

QWebEnginePage* WebBrowser::page() const {
    if (page_) return page_;
    auto* self = const_cast<WebBrowser*>(this);
    page_ = new QWebEnginePage(self);
    keepUnknownSchemesInside(page_);
    page_->setAudioMuted(audioMuted_);
    connect(page_, &QWebEnginePage::loadStarted, self, &WebBrowser::loadStarted);
    connect(page_, &QWebEnginePage::loadFinished, self, &WebBrowser::loadFinished);
    return page_;
}

void WebBrowser::setAudioMuted(bool muted) {
    audioMuted_ = muted;
    if (page_) page_->setAudioMuted(muted);
}

WebBrowser::~WebBrowser() {
    // The view must let go of the page before the page goes.
    if (view_) view_->setPage(nullptr);
}

QWebEngineView* WebBrowser::showIn(QWidget* host) {
    if (view_) return view_;
    view_ = new QWebEngineView(host);
    view_->setPage(page());
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    return view_;
}

void WebBrowser::navigate(const QString& address) {
    ++navigations_;
    page()->load(QUrl(address));
}

QUrl WebBrowser::address() const {
    return page_ ? page_->url() : QUrl();
}

void WebBrowser::walkAnchors(QObject* context, std::function<void(Anchors)> done) {
    if (!context) return;
    if (!page_) {
        // Never navigated: no document, no anchors (and no page made for that).
        QMetaObject::invokeMethod(
            context, [done = std::move(done)] { done({}); }, Qt::QueuedConnection);
        return;
    }
    QPointer<QObject> guard(context);
    page_->runJavaScript(
        anchorWalkScript(limits_), QWebEngineScript::ApplicationWorld,
        [guard, done = std::move(done)](const QVariant& result) mutable {
            if (!guard) return;
            // A page of many anchors gives a long text: it is read on a
            // worker thread, so the window keeps answering meanwhile.
            runInBackground(
                *QThreadPool::globalInstance(), guard.data(),
                [walk = result.toString()] { return anchorsFromWalk(walk); },
                [done = std::move(done)](Anchors& anchors) { done(std::move(anchors)); });
        });
}

Anchors WebBrowser::anchorsFromWalk(const QString& walkResult) {
    Anchors anchors;
    if (walkResult.isEmpty()) return anchors;
    const QJsonArray flat = QJsonDocument::fromJson(walkResult.toUtf8()).array();
    const qsizetype n = flat.size() / 2;
    anchors.reserve(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        anchors.push_back({flat.at(2 * i).toString(), flat.at(2 * i + 1).toString()});
    return anchors;
}

QString WebBrowser::anchorWalkScript(const AnchorWalkLimits& limits) {
    return kAnchorWalk.arg(std::max(0, limits.anchors))
        .arg(std::max(0, limits.nameLength))
        .arg(std::max(0, limits.linkLength));
}

}  // namespace quorvi
