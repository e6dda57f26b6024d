#pragma once
#include <QObject>
#include <optional>

class QWidget;

namespace quorvi {

// Keeps a window's outer size within a minimum (and optional maximum) track
// size. One limiter per window, owned by that window; limits apply to the
// outer size, which is the client size plus the notional frame.
class SizeLimiter : public QObject {
    Q_OBJECT
  public:
    // The notional frame around every window's client area.
    static constexpr int kFrameWidth = 10;
    static constexpr int kFrameHeight = 40;

    // Installs a limiter on `window`, or does nothing (returns nullptr) for no
    // window, a negative limit, or a maximum below its minimum.
    static SizeLimiter* install(QWidget* window, std::optional<int> minWidth,
                                std::optional<int> minHeight, std::optional<int> maxWidth = {},
                                std::optional<int> maxHeight = {});
    // The limiter installed on `window`, if any.
    static SizeLimiter* of(const QWidget* window);

    int minWidth() const { return minWidth_; }
    int minHeight() const { return minHeight_; }
    int maxWidth() const { return maxWidth_; }
    int maxHeight() const { return maxHeight_; }

  private:
    SizeLimiter(QWidget* window, int minW, int minH, int maxW, int maxH);
    void apply();

    QWidget* window_;
    int minWidth_, minHeight_, maxWidth_, maxHeight_;  // 0 = no limit
};

}  // namespace quorvi
