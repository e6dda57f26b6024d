/*
 * Holds outer-window size limits for one window and applies them as client-area minimum and
 * maximum sizes. install validates the limits and replaces any limiter the window already has. It
 * then records the new limiter in a dynamic property, where of() finds it, and applies it at once.
 */
#include "platform/ui/SizeLimiter.h"

#include <QWidget>

namespace quorvi {

namespace {
constexpr const char* kProperty = "quorviSizeLimiter";

// A given limit: std::nullopt when the install must not happen.
std::optional<int> minimumLimit(std::optional<int> given) {
    if (!given) return 0;
    if (*given < 0) return std::nullopt;
    return *given;
}
std::optional<int> maximumLimit(std::optional<int> given, std::optional<int> minimumGiven) {
    if (!given) return 0;
    // A maximum below its given minimum also refuses the install: minWidth 400 with maxWidth 300
    // returns nullptr. A missing minimum counts as 0 here.
    if (*given < 0 || *given < minimumGiven.value_or(0)) return std::nullopt;
    return *given;
}
}  // namespace

SizeLimiter* SizeLimiter::install(QWidget* window, std::optional<int> minWidth,
                                  std::optional<int> minHeight, std::optional<int> maxWidth,
                                  std::optional<int> maxHeight) {
    if (!window) return nullptr;
    const auto minW = minimumLimit(minWidth);
    const auto minH = minimumLimit(minHeight);
    if (!minW || !minH) return nullptr;
    const auto maxW = maximumLimit(maxWidth, minWidth);
    const auto maxH = maximumLimit(maxHeight, minHeight);
    if (!maxW || !maxH) return nullptr;
    // Deleting the previous limiter first keeps at most one per window; of() returns null when
    // there is none.
    delete of(window);
    auto* limiter = new SizeLimiter(window, *minW, *minH, *maxW, *maxH);
    window->setProperty(kProperty, QVariant::fromValue<QObject*>(limiter));
    limiter->apply();
    return limiter;
}

SizeLimiter* SizeLimiter::of(const QWidget* window) {
    if (!window) return nullptr;
    return qobject_cast<SizeLimiter*>(window->property(kProperty).value<QObject*>());
}

SizeLimiter::SizeLimiter(QWidget* window, int minW, int minH, int maxW, int maxH)
    : QObject(window),
      window_(window),
      minWidth_(minW),
      minHeight_(minH),
      maxWidth_(maxW),
      maxHeight_(maxH) {}

void SizeLimiter::apply() {
    // Outer limits become client limits by taking off the notional frame.
    const auto client = [](int outer, int frame) {
        // A limit of 0 stays 0, meaning no limit, and a positive limit smaller than the frame
        // becomes 0 rather than negative.
        return outer > 0 ? std::max(0, outer - frame) : 0;
    };
    window_->setMinimumSize(client(minWidth_, kFrameWidth), client(minHeight_, kFrameHeight));
    // A maximum of 0 means unlimited, so QWIDGETSIZE_MAX is set instead.
    window_->setMaximumSize(maxWidth_ > 0 ? client(maxWidth_, kFrameWidth) : QWIDGETSIZE_MAX,
                            maxHeight_ > 0 ? client(maxHeight_, kFrameHeight) : QWIDGETSIZE_MAX);
}

}  // namespace quorvi
