#include "controls/browser/WebBrowser.h"

#include <algorithm>

#include <QThreadPool>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWidget>

#include "controls/browser/QuietPage.h"
#include "platform/BackgroundWork.h"

namespace quorvi {

namespace {

// Runs in a world of its own, so the page's scripts cannot change what the
// walk reads (a page redefining the DOM accessors or the array methods sees
// nothing of it). The anchors come back as one text in which every name and
// link is its length in UTF-16 units, a colon and the text itself, in turn:
// "5:First17:http://a.invalid/5:..." - nothing inside a name needs escaping,
// and the text crosses to the program as a single string that a worker
// splits. Bounded inside the page: %1 anchors at most, names cut to %2
// characters and links to %3 (the walk's AnchorWalkLimits).
const QString kAnchorWalk = QStringLiteral(R"JS(
(function () {
  var all = document.getElementsByTagName("A");
  var n = Math.min(all.length, %1);
  var out = new Array(4 * n);
  for (var i = 0, j = 0; i < n; i++) {
    var e = all[i];
    var text = e.innerText;
    var href = e.href;
    text = typeof text === "string" ? text.slice(0, %2) : "";
    href = typeof href === "string" ? href.slice(0, %3) : "";
    out[j++] = text.length + ":";
    out[j++] = text;
    out[j++] = href.length + ":";
    out[j++] = href;
  }
  return out.join("");
})()
)JS");

// Runs the walk (%1) and hands its text back whole when it is short. A long
// one stays in the walk's world under its number (%2) and only its length
// comes back: the program reads it in parts, so that no single answer holds
// the window's thread for long while the web engine hands it over.
const QString kWalkInParts = QStringLiteral(R"JS(
(function () {
  var text = %1;
  if (text.length <= %3) return text;
  var walks = self.__walks || (self.__walks = {});
  walks[%2] = text;
  return text.length;
})()
)JS");

// The part [%2, %3) of the walk numbered %1; the last part lets go of the
// text. null when the walk is gone (the document was replaced meanwhile).
const QString kWalkPart = QStringLiteral(R"JS(
(function () {
  var walks = self.__walks, text = walks && walks[%1];
  if (typeof text !== "string") return null;
  if (%3 >= text.length) delete walks[%1];
  return text.slice(%2, %3);
})()
)JS");

const QString kDropWalk = QStringLiteral("if (self.__walks) delete self.__walks[%1];");

// Characters per answer of a walk read in parts.
constexpr qsizetype kWalkPartChars = 1 << 19;
// A walk whose document was replaced while it was read in parts is run again
// on the new document, at most this many times.
constexpr int kWalkRetries = 3;

quint64 nextWalkNumber() {
    static quint64 walks = 0;
    return ++walks;
}

}  // namespace

// A long walk's text on its way out of the page, part by part.
struct WebBrowser::WalkTransfer {
    QPointer<QObject> context;
    std::function<void(Anchors)> done;
    int retriesLeft = kWalkRetries;
    quint64 number = 0;
    qsizetype total = 0;
    QString text;
};

WebBrowser::WebBrowser(QObject* parent) : QObject(parent) {}

QWebEnginePage* WebBrowser::page() const {
    if (page_) return page_;
    auto* self = const_cast<WebBrowser*>(this);
    // A page that raises no box: the browser is never shown in the program.
    page_ = new QuietPage(self);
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
    auto transfer = std::make_shared<WalkTransfer>();
    transfer->context = context;
    transfer->done = std::move(done);
    startWalk(std::move(transfer));
}

void WebBrowser::startWalk(std::shared_ptr<WalkTransfer> transfer) {
    transfer->number = nextWalkNumber();
    transfer->text.clear();
    const QString script =
        kWalkInParts.arg(anchorWalkScript(limits_), QString::number(transfer->number),
                         QString::number(kWalkPartChars));
    QPointer<WebBrowser> self(this);
    page_->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                         [self, transfer](const QVariant& result) {
                             if (!self) return;
                             if (result.typeId() == QMetaType::QString) {
                                 transfer->text = result.toString();
                                 self->finishWalk(transfer);
                                 return;
                             }
                             transfer->total = static_cast<qsizetype>(result.toDouble());
                             if (transfer->total <= 0) {
                                 self->finishWalk(transfer);
                                 return;
                             }
                             transfer->text.reserve(transfer->total);
                             self->readWalkPart(transfer);
                         });
}

void WebBrowser::readWalkPart(std::shared_ptr<WalkTransfer> transfer) {
    if (!transfer->context) {
        page_->runJavaScript(kDropWalk.arg(transfer->number), QWebEngineScript::ApplicationWorld);
        return;
    }
    const qsizetype from = transfer->text.size();
    const qsizetype to = std::min(transfer->total, from + kWalkPartChars);
    QPointer<WebBrowser> self(this);
    page_->runJavaScript(kWalkPart.arg(QString::number(transfer->number), QString::number(from),
                                       QString::number(to)),
                         QWebEngineScript::ApplicationWorld,
                         [self, transfer, to](const QVariant& part) {
                             if (!self) return;
                             if (part.typeId() != QMetaType::QString) {
                                 // The document was replaced: the walk reads the new one.
                                 if (transfer->retriesLeft-- > 0) {
                                     self->startWalk(transfer);
                                     return;
                                 }
                                 self->finishWalk(transfer);
                                 return;
                             }
                             transfer->text += part.toString();
                             if (transfer->text.size() < std::min(to, transfer->total) ||
                                 transfer->text.size() >= transfer->total) {
                                 self->finishWalk(transfer);
                                 return;
                             }
                             self->readWalkPart(transfer);
                         });
}

void WebBrowser::finishWalk(const std::shared_ptr<WalkTransfer>& transfer) {
    if (!transfer->context) return;
    // A page of many anchors gives a long text: it is read on a worker
    // thread, so the window keeps answering meanwhile.
    runInBackground(
        *QThreadPool::globalInstance(), transfer->context.data(),
        [walk = std::move(transfer->text)] { return anchorsFromWalk(walk); },
        [done = std::move(transfer->done)](Anchors& anchors) { done(std::move(anchors)); });
}

namespace {

// Reads one "<length>:<text>" field at `at`; false (and `at` unchanged) when
// the result ends or is malformed there.
bool readField(const QString& walk, qsizetype& at, QString& field) {
    const qsizetype size = walk.size();
    const QChar* data = walk.constData();
    qsizetype i = at;
    qsizetype length = 0;
    while (i < size && data[i] >= u'0' && data[i] <= u'9') {
        if (length > size) return false;  // longer than the whole result
        length = length * 10 + (data[i].unicode() - u'0');
        ++i;
    }
    if (i == at || i >= size || data[i] != u':') return false;
    ++i;
    if (length > size - i) return false;
    field = walk.mid(i, length);
    at = i + length;
    return true;
}

}  // namespace

Anchors WebBrowser::anchorsFromWalk(const QString& walkResult) {
    Anchors anchors;
    qsizetype at = 0;
    Anchor anchor;
    // A malformed result keeps the complete anchors before the fault.
    while (readField(walkResult, at, anchor.text) && readField(walkResult, at, anchor.href))
        anchors.push_back(std::move(anchor));
    return anchors;
}

QString WebBrowser::anchorWalkScript(const AnchorWalkLimits& limits) {
    return kAnchorWalk.arg(std::max(0, limits.anchors))
        .arg(std::max(0, limits.nameLength))
        .arg(std::max(0, limits.linkLength));
}

}  // namespace quorvi
