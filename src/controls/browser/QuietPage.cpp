/*
 * A web page that answers script dialogs and permission requests itself instead of showing
 * anything, logging each refusal under the quorvi.pages category. The constructor applies the
 * unknown-scheme policy and the full-screen setting, then connects handlers for permission and
 * full-screen requests. The three JavaScript overrides settle alert, confirm and prompt.
 * giveQuietPage makes a page parented to a view and installs it there.
 */
#include "controls/browser/QuietPage.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "controls/browser/PageGuards.h"

namespace quorvi {

namespace {

// Refusals are debug messages, off unless asked for
// (QT_LOGGING_RULES="quorvi.pages.debug=true").
Q_LOGGING_CATEGORY(pages, "quorvi.pages", QtInfoMsg)

// The question the web engine puts, through confirm, when a page that wants
// to stay is about to be left.
QString leaveQuestion() {
    // javaScriptConfirm compares a confirm's whole text with this one; any other confirm is
    // cancelled.
    return QCoreApplication::translate(
        "QWebEnginePage",
        "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

}  // namespace

QuietPage::QuietPage(QObject* parent, FullScreen fullScreen) : QWebEnginePage(parent) {
    keepUnknownSchemesInside(this);
    const bool allowFullScreen = fullScreen == FullScreen::Allowed;
    settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, allowFullScreen);
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                qCDebug(pages, "permission %s refused to %s",
                        QMetaEnum::fromType<Feature>().valueToKey(feature),
                        qUtf8Printable(origin.toString()));
                // Every feature is denied alike; nothing is remembered, so a repeated request is
                // denied again.
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [this, allowFullScreen](QWebEngineFullScreenRequest request) {
                QWebEngineView* view = QWebEngineView::forPage(this);
                // forPage gives null when no view shows the page, as for a page never put in a
                // view; the request is then rejected even when full screen is allowed.
                if (!allowFullScreen || !view) {
                    qCDebug(pages, "full screen refused to %s",
                            qUtf8Printable(request.origin().toString()));
                    request.reject();
                    return;
                }
                request.accept();
                // The view's top-level window changes state, not just the view, and the same
                // request toggles it back on exit.
                QWidget* window = view->window();
                if (request.toggleOn())
                    window->showFullScreen();
                else
                    window->showNormal();
            });
}

void QuietPage::javaScriptAlert(const QUrl& securityOrigin, const QString&) {
    qCDebug(pages, "alert of %s dropped", qUtf8Printable(securityOrigin.toString()));
}

bool QuietPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) {
    // The page is always let go: a page cannot keep the user on it.
    if (msg == leaveQuestion()) {
        qCDebug(pages, "%s left without asking", qUtf8Printable(securityOrigin.toString()));
        // Returning true lets the navigation go ahead.
        return true;
    }
    qCDebug(pages, "confirm of %s cancelled", qUtf8Printable(securityOrigin.toString()));
    // false is the script's Cancel answer.
    return false;
}

bool QuietPage::javaScriptPrompt(const QUrl& securityOrigin, const QString&, const QString&,
                                 QString*) {
    qCDebug(pages, "prompt of %s cancelled", qUtf8Printable(securityOrigin.toString()));
    // Returning false cancels the prompt, so the script gets no text.
    return false;
}

QuietPage* giveQuietPage(QWebEngineView* view, QuietPage::FullScreen fullScreen) {
    // The view is the page's parent, so the page is deleted with the view.
    auto* page = new QuietPage(view, fullScreen);
    view->setPage(page);
    return page;
}

}  // namespace quorvi
