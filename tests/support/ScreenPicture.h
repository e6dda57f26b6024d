#pragma once
// What a real X server shows: screen grabs of widgets, a check that a grab
// holds a video picture, and screenshots kept for people to look at.

#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

namespace quorvi::test {

// What the screen shows of `area`, given in `widget`'s coordinates.
QImage onScreen(QWidget* widget, const QRect& area);
// What the screen shows of the whole widget.
QImage onScreen(QWidget* widget);

// The test media draw coloured patterns, gradients and labels: a real picture
// has many colours and little black (a blank or black area has neither).
bool showsPicture(const QImage& image);

// Saves `image` as build/screenshots/`name`.
void keepScreenshot(const QImage& image, const QString& name);

}  // namespace quorvi::test
