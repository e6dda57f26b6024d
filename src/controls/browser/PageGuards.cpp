/*
 * Two guards for web pages: a fixed policy for unknown URL schemes, and a rate gate for new-window
 * requests that reads an injectable millisecond clock.
 */
#include "controls/browser/PageGuards.h"

#include <QElapsedTimer>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <memory>

namespace quorvi {

void keepUnknownSchemesInside(QWebEnginePage* page) {
    page->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
}

NewWindowGate::NewWindowGate(Now now) : now_(std::move(now)) {
    if (!now_) {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        now_ = [clock] { return clock->elapsed(); };
    }
}

bool NewWindowGate::admit(bool userInitiated) {
    if (!userInitiated) return false;
    const qint64 now = now_();
    // A refusal leaves last_ alone. Example: admitted at 1000, refused at 1800, admitted at 2000.
    if (last_ && now - *last_ < kSpacingMs) return false;
    last_ = now;
    return true;
}

}  // namespace quorvi
