/*
 * Decodes a GIF file into whole frames as a viewer would show them, with the rectangle and delay
 * of each frame and whether the looping extension is present, and offers pixel comparisons the
 * tests use on the result.
 */
#pragma once
// Reads a GIF back with giflib, for checking what the recorder wrote.

#include <gif_lib.h>

#include <QImage>
#include <QList>
#include <QString>

namespace quorvi::test {

// ok stays false, with everything else empty, when the file cannot be opened or read.
struct DecodedGif {
    bool ok = false;
    QSize size;
    bool loops = false;    // Netscape looping extension present
    QList<QImage> frames;  // each frame as RGB32, full size
    QList<int> delays;     // hundredths of a second
    QList<QRect> rects;    // the rectangle each frame writes
};

inline DecodedGif decodeGif(const QString& path) {
    DecodedGif out;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.toLocal8Bit().constData(), &error);
    if (!gif) return out;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        return out;
    }
    out.size = QSize(gif->SWidth, gif->SHeight);
    QImage canvas(out.size, QImage::Format_RGB32);
    // Areas no frame has drawn yet read as black, which is what a padding check with isDark sees.
    canvas.fill(Qt::black);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                QByteArray(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0")
                out.loops = true;
        }
        GraphicsControlBlock gcb{};
        // These preset values stand whenever the call below does not fill them in.
        gcb.DelayTime = -1;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &gcb);
        out.delays << gcb.DelayTime;
        const ColorMapObject* map =
            image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        // Each frame is drawn over what the previous one left (sub-rectangles,
        // transparent pixels), as a viewer shows it.
        QImage frame = canvas;
        const GifImageDesc& d = image.ImageDesc;
        out.rects << QRect(d.Left, d.Top, d.Width, d.Height);
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const int index = image.RasterBits[y * d.Width + x];
                // Transparent indices and indices past the map leave what the canvas already held
                // at that pixel.
                if (index == gcb.TransparentColor || !map || index >= map->ColorCount) continue;
                const GifColorType c = map->Colors[index];
                // Pixels of a rectangle reaching past the screen size are dropped.
                if (QRect(QPoint(0, 0), out.size).contains(d.Left + x, d.Top + y))
                    frame.setPixel(d.Left + x, d.Top + y, qRgb(c.Red, c.Green, c.Blue));
            }
        canvas = frame;
        // Clearing to background happens after the frame is stored, so it changes only the frames
        // that follow.
        if (gcb.DisposalMode == DISPOSE_BACKGROUND)
            for (int y = 0; y < d.Height; ++y)
                for (int x = 0; x < d.Width; ++x)
                    if (QRect(QPoint(0, 0), out.size).contains(d.Left + x, d.Top + y))
                        canvas.setPixel(d.Left + x, d.Top + y, qRgb(0, 0, 0));
        out.frames << frame;
    }
    DGifCloseFile(gif, &error);
    out.ok = true;
    return out;
}

// Mean absolute difference per channel between two pictures of the same size.
inline double meanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    // Pictures of different sizes score 255, the largest possible difference.
    if (x.size() != y.size()) return 255.0;
    double sum = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    // For example, one pixel off by 30 in one channel of a 10 × 1 picture gives 30 / (3 × 10) =
    // 1.0.
    return sum / (3.0 * x.width() * x.height());
}

inline bool isDark(QRgb p) {
    return qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60;
}
inline bool isLight(QRgb p) {
    return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
}

}  // namespace quorvi::test
