#pragma once
#include <QPoint>
#include <QSize>

namespace quorvi {

class Screen {
public:
    virtual ~Screen() = default;
    virtual QSize size() const = 0;
    virtual QPoint pointerPos() const = 0;
};

class DesktopScreen : public Screen {
public:
    QSize size() const override;
    QPoint pointerPos() const override;
};

}  // namespace quorvi
