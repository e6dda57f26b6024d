/*
 * Tests the GIF path: GifEncoder writing a file in one go, GifFrameWriter queueing frames to
 * workers that encode into a temporary file, copyFileWhole putting a finished file in place, and
 * the recorder's pointer drawn onto frames. Results are read back with decodeGif and compared with
 * the pictures put in, allowing for palette rounding, while rectangles, delays and whole-file
 * bytes are compared exactly.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include "support/TestServices.h"
#include "tools/GifFile.h"
#include "tools/gif/GifEncoder.h"
#include "tools/gif/GifFrameWriter.h"
#include "tools/gif/PointerImage.h"
#include "tools/gif/SaveCopy.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

// A picture with smooth gradients and a solid block of `colour`, so that the
// palette must be chosen (more than 256 colours) and frames differ.
QImage testPicture(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 128));
    // The block covers x 4 to 19 and y 4 to 15, so pixel (10, 10) read by the tests lies inside
    // it.
    QPainter(&image).fillRect(QRect(4, 4, 16, 12), colour);
    return image;
}

}  // namespace

TEST(GifEncoder, FramesComeBackInOrderWithTheirDelaysAndColours) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.gif");
    const QSize size(96, 64);
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
    GifEncoder encoder;
    ASSERT_TRUE(encoder.begin(path, size));
    for (const QColor& c : colours) ASSERT_TRUE(encoder.addFrame(testPicture(size, c), 80));
    ASSERT_TRUE(encoder.finish()) << encoder.errorString().toStdString();

    const DecodedGif gif = decodeGif(path);
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.size, size);
    EXPECT_TRUE(gif.loops);
    ASSERT_EQ(gif.frames.size(), 3);
    EXPECT_EQ(gif.delays, (QList<int>{80, 80, 80}));
    for (int i = 0; i < 3; ++i) {
        // A mean difference below 6 out of 255 per channel allows for the palette the encoder
        // picks; the solid block is checked for its exact colour just below.
        EXPECT_LT(meanDifference(gif.frames[i], testPicture(size, colours[i])), 6.0) << i;
        const QRgb block = gif.frames[i].pixel(10, 10);
        EXPECT_EQ(QColor(block).name(), colours[i].name()) << i;
    }
}

TEST(GifEncoder, LaterFramesWriteOnlyWhatChanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath("changes.gif");
    const QSize size(120, 90);
    const QImage first = testPicture(size, Qt::red);
    QImage moved = first;
    QPainter(&moved).fillRect(QRect(70, 40, 10, 20), Qt::yellow);
    GifEncoder encoder;
    ASSERT_TRUE(encoder.begin(path, size));
    ASSERT_TRUE(encoder.addFrame(first, 80));
    ASSERT_TRUE(encoder.addFrame(moved, 80));
    ASSERT_TRUE(encoder.addFrame(moved, 80));  // nothing changed
    ASSERT_TRUE(encoder.addFrame(first, 80));
    ASSERT_TRUE(encoder.finish());

    const DecodedGif gif = decodeGif(path);
    ASSERT_EQ(gif.frames.size(), 4);
    // The first frame writes the whole picture, the second only the yellow block, the unchanged
    // third a single pixel, and the fourth the same block again to bring red back.
    EXPECT_EQ(gif.rects,
              (QList<QRect>{{0, 0, 120, 90}, {70, 40, 10, 20}, {0, 0, 1, 1}, {70, 40, 10, 20}}));
    EXPECT_EQ(gif.delays, (QList<int>{80, 80, 80, 80}));
    // As a viewer shows them, every frame is its whole picture.
    const QImage expected[] = {first, moved, moved, first};
    for (int i = 0; i < 4; ++i) EXPECT_LT(meanDifference(gif.frames[i], expected[i]), 6.0) << i;
    // The third frame wrote one pixel yet shows yellow, so decodeGif keeps what earlier frames
    // drew under each new one.
    EXPECT_EQ(QColor(gif.frames[2].pixel(75, 50)).name(), QColor(Qt::yellow).name());
    EXPECT_EQ(QColor(gif.frames[3].pixel(10, 10)).name(), QColor(Qt::red).name());
}

TEST(GifEncoder, FrameOfAnotherSizeIsCutOrPadded) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sizes.gif");
    GifEncoder encoder;
    ASSERT_TRUE(encoder.begin(path, {40, 30}));
    QImage big(60, 50, QImage::Format_RGB32);
    big.fill(Qt::white);
    QImage small(20, 10, QImage::Format_RGB32);
    small.fill(Qt::white);
    ASSERT_TRUE(encoder.addFrame(big, 80));
    ASSERT_TRUE(encoder.addFrame(small, 80));
    ASSERT_TRUE(encoder.finish());
    const DecodedGif gif = decodeGif(path);
    ASSERT_EQ(gif.frames.size(), 2);
    EXPECT_EQ(gif.frames[0].size(), QSize(40, 30));
    // Pixel (39, 29) is the last one of the 40 × 30 picture, white from the larger frame that was
    // cut.
    EXPECT_TRUE(isLight(gif.frames[0].pixel(39, 29)));
    EXPECT_TRUE(isLight(gif.frames[1].pixel(19, 9)));
    // (25, 20) lies outside the 20 × 10 frame, so what padding leaves there is dark.
    EXPECT_TRUE(isDark(gif.frames[1].pixel(25, 20)));
}

TEST(GifEncoder, FailuresAreReported) {
    GifEncoder encoder;
    // begin fails when the file cannot be created and sets an error text; the encoder then refuses
    // frames.
    EXPECT_FALSE(encoder.begin("/nonexistent-folder/x/out.gif", {10, 10}));
    EXPECT_FALSE(encoder.errorString().isEmpty());
    EXPECT_FALSE(encoder.addFrame(QImage(10, 10, QImage::Format_RGB32), 80));

    QTemporaryDir dir;
    GifEncoder empty;
    // A zero width is refused even where the file could be written.
    EXPECT_FALSE(empty.begin(dir.filePath("zero.gif"), {0, 10}));
}

TEST(GifFrameWriter, EncodesQueuedFramesIntoItsTemporaryFileAndDiscardsIt) {
    GifFrameWriter writer;
    EXPECT_FALSE(writer.add(QImage(8, 8, QImage::Format_RGB32), 80)) << "nothing begun";
    ASSERT_TRUE(writer.begin({64, 48}));
    const QString temp = writer.path();
    EXPECT_TRUE(QFile::exists(temp));
    int added = 0;
    for (QColor c : {Qt::red, Qt::green, Qt::blue, Qt::yellow}) {
        // A full queue refuses a frame; wait for room instead of losing it here.
        ASSERT_TRUE(waitUntil([&] { return writer.add(testPicture({64, 48}, c), 80); }));
        ++added;
    }
    EXPECT_EQ(writer.framesAdded(), added);
    writer.finish();
    EXPECT_FALSE(writer.add(testPicture({64, 48}, Qt::black), 80)) << "finished";
    // Encoding goes on after finish returns; isDone is polled, with up to 20 seconds allowed.
    ASSERT_TRUE(waitUntil([&] { return writer.isDone(); }, 20000));
    EXPECT_TRUE(writer.errorString().isEmpty());
    EXPECT_EQ(writer.framesWritten(), 4);

    const DecodedGif gif = decodeGif(temp);
    ASSERT_EQ(gif.frames.size(), 4);
    EXPECT_EQ(QColor(gif.frames[3].pixel(10, 10)).name(), QColor(Qt::yellow).name());

    // discard deletes the temporary file and returns the writer to not begun.
    writer.discard();
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_FALSE(writer.isBegun());
}

// Frames encoded by several workers at once come out in the order they were
// added: the file is byte for byte the one a single encoder writes, with
// frames that change all over, in part, not at all, and of another size.
TEST(GifFrameWriter, WorkersWriteTheSameBytesAsOneEncoder) {
    const QSize size(160, 120);
    QList<QImage> frames;
    for (int i = 0; i < 10; ++i) {
        QImage f = testPicture(size, QColor::fromHsv(i * 36, 255, 255));
        QPainter(&f).fillRect(QRect(20 + i * 9, 50, 30, 20), QColor::fromHsv(i * 20, 200, 120));
        frames << f;
    }
    // Inserting at 4 repeats frame 3, inserting at 7 adds a 100 × 200 picture, and the appended
    // ARGB32 copy repeats the last frame in another format: 13 frames in all.
    frames.insert(4, frames[3]);                                     // unchanged
    frames.insert(7, testPicture({100, 200}, Qt::cyan));             // another size
    frames << frames.last().convertToFormat(QImage::Format_ARGB32);  // another format

    QTemporaryDir dir;
    GifEncoder one;
    ASSERT_TRUE(one.begin(dir.filePath("one.gif"), size));
    for (const QImage& f : frames) ASSERT_TRUE(one.addFrame(f, 80));
    ASSERT_TRUE(one.finish());
    QFile expected(dir.filePath("one.gif"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));

    for (int workers : {2, 3}) {
        SCOPED_TRACE(workers);
        GifFrameWriter writer({}, workers);
        ASSERT_EQ(writer.workers(), workers);
        ASSERT_TRUE(writer.begin(size));
        for (const QImage& f : frames) ASSERT_TRUE(waitUntil([&] { return writer.add(f, 80); }));
        writer.finish();
        ASSERT_TRUE(waitUntil([&] { return writer.isDone(); }, 20000));
        EXPECT_TRUE(writer.errorString().isEmpty());
        EXPECT_EQ(writer.framesWritten(), frames.size());
        QFile written(writer.path());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.readAll() == expected.readAll());
        // Both files are read whole; seeking back lets the next worker count read the expected
        // file again.
        expected.seek(0);
    }
}

// An encoder that falls behind refuses frames instead of holding more and
// more of them: what waits stays bounded, and every frame it took is written.
TEST(GifFrameWriter, FallingBehindRefusesFramesAndStaysBounded) {
    const QSize size(320, 240);
    // Noise twice as wide: each frame is a part of it, different all over.
    QImage noise(size.width() * 2, size.height(), QImage::Format_RGB32);
    // A linear congruential sequence gives repeatable noise; seed >> 8 keeps 24 bits, one byte per
    // colour channel.
    quint32 seed = 12345;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, seed >> 8);
        }
    GifFrameWriter writer({}, 2);
    ASSERT_TRUE(writer.begin(size));
    int refused = 0;
    int mostInFlight = 0;
    for (int i = 0; i < 60; ++i) {
        // Frame i starts i × 5 pixels in, so the last, i = 59, spans x 295 to 614 of the 640-wide
        // noise; add is called once without waiting, so a full queue counts as a refusal.
        if (!writer.add(noise.copy(QRect(QPoint(i * 5, 0), size)), 80)) ++refused;
        mostInFlight = std::max(mostInFlight, writer.framesInFlight());
    }
    EXPECT_GT(refused, 0);
    EXPECT_EQ(writer.framesAdded() + refused, 60);
    // What is queued or being encoded may reach kMaxPending plus two frames per worker, but no
    // more.
    EXPECT_LE(mostInFlight, GifFrameWriter::kMaxPending + 2 * writer.workers());
    writer.finish();
    ASSERT_TRUE(waitUntil([&] { return writer.isDone(); }, 60000));
    // Every accepted frame is written and decoded, so refusals lose only the frames that were not
    // taken.
    EXPECT_EQ(writer.framesWritten(), writer.framesAdded());
    EXPECT_EQ(decodeGif(writer.path()).frames.size(), writer.framesAdded());
}

TEST(GifFrameWriter, DestroyingAnUnfinishedRecordingRemovesItsFile) {
    QString temp;
    {
        GifFrameWriter writer;
        ASSERT_TRUE(writer.begin({32, 32}));
        temp = writer.path();
        // A frame is added but finish is never called; the writer's destructor must delete the
        // file.
        writer.add(testPicture({32, 32}, Qt::red), 80);
    }
    EXPECT_FALSE(QFile::exists(temp));
}

TEST(SaveCopy, WritesWholeFileOrNothing) {
    QTemporaryDir dir;
    const QString from = dir.filePath("from.bin");
    QFile f(from);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 5 << 20 bytes is 5 MiB.
    const QByteArray data(5 << 20, 'q');  // more than one chunk
    f.write(data);
    f.close();

    const QString to = dir.filePath("to.gif");
    QFile old(to);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QString error;
    qint64 lastDone = 0;
    // The progress callback's last done value must equal the whole size, so the final chunk is
    // reported too.
    EXPECT_TRUE(copyFileWhole(from, to, &error, [&](qint64 done, qint64) { lastDone = done; }));
    EXPECT_EQ(lastDone, data.size());
    QFile copied(to);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), data);

    // A folder that cannot exist (its parent is a file) fails even for root.
    const QString blocked = from + "/sub/x.gif";
    EXPECT_FALSE(copyFileWhole(from, blocked, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(blocked));
}

TEST(PointerImage, ArrowWithItsTipAtTheTopLeftDrawnAtThePointer) {
    const QImage& pointer = recorderPointer();
    ASSERT_EQ(pointer.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(pointer.pixel(0, 0)), 255);
    EXPECT_TRUE(isDark(pointer.pixel(0, 0)));
    EXPECT_TRUE(isLight(pointer.pixel(3, 10)));
    EXPECT_EQ(qAlpha(pointer.pixel(30, 2)), 0);

    QImage picture(100, 80, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // composeFrame draws the pointer with its top-left, the arrow's tip, at (50, 20) on a picture
    // that keeps its 100 × 80 size.
    const QImage frame = composeFrame(picture, {100, 80}, pointer, {50, 20});
    EXPECT_EQ(frame.size(), QSize(100, 80));
    EXPECT_TRUE(isDark(frame.pixel(50, 20)));
    EXPECT_TRUE(isLight(frame.pixel(53, 30)));
    // (80, 22) is offset (30, 2) within the pointer, the pixel found transparent above, so the
    // blue picture shows through.
    EXPECT_EQ(frame.pixel(80, 22), qRgb(0, 0, 255)) << "transparent part keeps the picture";
    // (49, 19) lies just above and left of the tip, outside the pointer image.
    EXPECT_EQ(frame.pixel(49, 19), qRgb(0, 0, 255));
}
