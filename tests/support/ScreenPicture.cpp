/*
 * Grabs what the primary screen shows over a widget or part of it, judges whether a grab holds a
 * picture by sampling every fourth pixel each way, and saves grabs under the build folder.
 */
#include "support/ScreenPicture.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QWidget>

#include "support/BuildPaths.h"

namespace quorvi::test {

QImage onScreen(QWidget* widget, const QRect& area) {
    const QPoint at = widget->mapToGlobal(area.topLeft());
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), area.width(), area.height())
        .toImage();
}

QImage onScreen(QWidget* widget) {
    return onScreen(widget, QRect(QPoint(0, 0), widget->size()));
}

bool showsPicture(const QImage& image) {
    if (image.isNull()) return false;
    QSet<QRgb> colours;
    int dark = 0, total = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            const QRgb c = image.pixel(x, y);
            // Masking keeps the top four bits of each channel and drops alpha, so near shades
            // count as one colour and small noise cannot pass the 30-colour bar by itself.
            colours.insert(c & 0xf0f0f0);
            if (qGray(c) < 16) ++dark;
            ++total;
        }
    return colours.size() > 30 && dark < total / 2;
}

void keepScreenshot(const QImage& image, const QString& name) {
    const QString dir = buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    image.save(dir + u'/' + name);
}

}  // namespace quorvi::test
