#pragma once
// Builders for the units of a window's design: each unit is created inside its
// container, named with its design name (UTF-8, as the design spells it) and
// placed at its design geometry.

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <type_traits>

namespace quorvi::design {

// A unit of kind W in `parent`; hidden from the start when `visible` is false.
// Labels show their text as written: much of what they show comes from the
// publisher's site, and Qt would otherwise take markup in it as rich text
// (pictures loaded from any path, links, styles).
template <typename W>
W* unit(QWidget* parent, const char* name, QRect geometry, bool visible = true) {
    auto* w = new W(parent);
    if constexpr (std::is_base_of_v<QLabel, W>) w->setTextFormat(Qt::PlainText);
    w->setObjectName(QString::fromUtf8(name));
    w->setGeometry(geometry);
    if (!visible) w->setVisible(false);
    return w;
}

// A push button with its caption.
inline QPushButton* button(QWidget* parent, const char* name, QRect geometry,
                           const QString& caption, bool visible = true) {
    auto* b = unit<QPushButton>(parent, name, geometry, visible);
    b->setText(caption);
    return b;
}

// A clock unit: a named timer with its interval, not yet started.
inline QTimer* timer(QObject* parent, const char* name, int intervalMs, bool singleShot = false) {
    auto* t = new QTimer(parent);
    t->setObjectName(QString::fromUtf8(name));
    t->setInterval(intervalMs);
    t->setSingleShot(singleShot);
    return t;
}

}  // namespace quorvi::design
