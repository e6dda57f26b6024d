#pragma once
#include <QtGlobal>
#include <functional>
#include <optional>

class QWebEnginePage;

namespace quorvi {

// Links of schemes the browser does not know (private "HEHE://" links,
// mailto:, anything a page makes up) stay inside `page`: none is ever handed
// to another program, whether a script or a click asked for it.
void keepUnknownSchemesInside(QWebEnginePage* page);

// Decides which of a page's new-window requests are followed: only those
// made by a user gesture (a click, a key), and at most one a second, so a
// page calling window.open in a loop opens nothing more.
class NewWindowGate {
  public:
    static constexpr qint64 kSpacingMs = 1000;
    // Milliseconds on a steady clock; the default reads a QElapsedTimer.
    using Now = std::function<qint64()>;
    explicit NewWindowGate(Now now = {});

    // Whether a request is followed; a followed one starts a new second.
    bool admit(bool userInitiated);

  private:
    Now now_;
    std::optional<qint64> last_;
};

}  // namespace quorvi
