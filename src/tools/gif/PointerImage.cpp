/*
 * Draws the recorder's arrow pointer once, then lays a captured picture and a pointer onto an
 * opaque frame of fixed size.
 */
#include "tools/gif/PointerImage.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvi {

namespace {

QImage drawPointer() {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // With antialiasing off, each pixel is either transparent or a solid outline or body colour;
    // the half-pixel points put the outline on pixel centres.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Classic arrow: tip at (0, 0), 22 pixels tall, with its tail.
    const QPointF arrow[] = {{0.5, 0.5},   {0.5, 22.5}, {5.5, 17.5}, {9.5, 26.5},
                             {13.5, 24.5}, {9.5, 16.5}, {16.5, 16.5}};
    painter.setPen(QPen(Qt::black, 1.0));
    painter.setBrush(Qt::white);
    painter.drawPolygon(arrow, 7);
    painter.end();
    // Forces the tip pixel to opaque black.
    image.setPixel(0, 0, qRgba(0, 0, 0, 255));
    return image;
}

}  // namespace

const QImage& recorderPointer() {
    // Drawn once, on the first call; C++ makes this initialisation thread-safe.
    static const QImage pointer = drawPointer();
    return pointer;
}

QImage composeFrame(const QImage& picture, QSize canvasSize, const QImage& pointer,
                    QPoint pointerAt) {
    // RGB32 has no alpha, and the black fill covers whatever the picture leaves uncovered.
    QImage frame(canvasSize, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QPainter painter(&frame);
    if (!picture.isNull()) painter.drawImage(0, 0, picture);
    if (!pointer.isNull()) painter.drawImage(pointerAt, pointer);
    return frame;
}

}  // namespace quorvi
