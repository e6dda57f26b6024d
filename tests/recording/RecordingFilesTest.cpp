// Recording file names: a programme's name from the publisher made safe for
// one file inside the recording folder, unique names, finishing and the
// recovery of files a crash left unfinished.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "recording/RecordingFiles.h"

namespace quorvi {
namespace {

// A failed open records a fatal failure but returns only from this helper, and the calling test
// carries on. The QFile destructor closes and flushes the file.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Path separators (including backslash and colon) and the characters ?*<>|" each become "_".
// Leading dots are dropped afterwards: "../../.ssh/authorized_keys" becomes
// ".._.._.ssh_authorized_keys" and then "_.._.ssh_authorized_keys". Line breaks, tabs and the line
// separator become spaces and runs of spaces collapse. Other control characters and the direction
// override are removed. A name left empty becomes "节目".
TEST(RecordingNames, ProgrammeNamesAreMadeSafeForOneFileInTheFolder) {
    const struct {
        const char* name;
        const char* safe;
    } cases[] = {
        {"新闻联播", "新闻联播"},
        {"../../.ssh/authorized_keys", "_.._.ssh_authorized_keys"},
        {"/etc/passwd", "_etc_passwd"},
        {"...隐藏", "隐藏"},
        {".", "节目"},
        {"..", "节目"},
        {"", "节目"},
        {"  \t ", "节目"},
        {"a\nb\rc\x01"
         "d\x7f"
         "e",
         "a b cde"},
        {"体育\xe2\x80\xae"
         "gpj.exe",
         "体育gpj.exe"},  // right-to-left override
        {"早间  新闻\t直播 ", "早间 新闻 直播"},
        {"C:\\电影\\片名?*<>|\"", "C__电影_片名______"},
        {"名字\xe2\x80\xa8第二行", "名字 第二行"},  // line separator
    };
    // Streaming the raw name labels the failing case in the test output.
    for (const auto& c : cases)
        EXPECT_EQ(safeRecordingName(QString::fromUtf8(c.name)).toStdString(), c.safe) << c.name;
}

TEST(RecordingNames, LongNamesAreCutAtWholeCharactersUnderTheByteBound) {
    // 400 copies of a 3-byte character make 1200 UTF-8 bytes, so the cut keeps kMaxNameBytes / 3
    // whole characters.
    const QString chinese(400, QChar(0x4E2D));  // 3 bytes each
    const QString cut = safeRecordingName(chinese);
    EXPECT_LE(cut.toUtf8().size(), kMaxNameBytes);
    EXPECT_EQ(cut, QString(kMaxNameBytes / 3, QChar(0x4E2D)));
    // A character outside the basic plane is never split.
    const QString emoji = QString::fromUtf8("\xf0\x9f\x93\xba").repeated(100);
    const QString cutEmoji = safeRecordingName(emoji);
    EXPECT_EQ(cutEmoji.toUtf8().size(), kMaxNameBytes);
    EXPECT_FALSE(cutEmoji.back().isHighSurrogate());
    const QString stem = recordingStem(chinese, QDateTime(QDate(2026, 12, 13), QTime(14, 5)));
    // The stem, plus the name's largest numbered form " (999)" and kPartSuffix, must stay under
    // the 255-byte file-name limit common to Linux file systems. The stem ends with the start time
    // as " yyyy-MM-dd HH.mm".
    EXPECT_LT((stem + QStringLiteral(" (999)") + kPartSuffix).toUtf8().size(), 255);
    EXPECT_TRUE(stem.endsWith(QStringLiteral(" 2026-12-13 14.05")));
}

TEST(RecordingNames, EveryHostileNameStaysInsideTheFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("QUORVI"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Each name goes through recordingStem and then createPartFile in a real folder, covering
    // names that try to climb out, are absolute, or would start with a dot.
    for (const char* name : {"../x", "/tmp/x", "..", "a/../../b", "\x01/..", "./.x"}) {
        const QString part = createPartFile(
            folder, recordingStem(QString::fromUtf8(name), QDateTime::currentDateTime()));
        ASSERT_FALSE(part.isEmpty()) << name;
        // The directory containing the part file must be the recording folder itself, not a parent
        // of it or a folder below it.
        EXPECT_EQ(QFileInfo(part).absolutePath(), QFileInfo(folder).absoluteFilePath()) << name;
        EXPECT_FALSE(QFileInfo(part).fileName().startsWith(u'.')) << name;
    }
}

TEST(RecordingFiles, PartFilesAreUniqueAndFinishUnderTheirOwnName) {
    QTemporaryDir dir;
    const QString stem = QStringLiteral("新闻 2026-12-13 14.05");
    const QString first = createPartFile(dir.path(), stem);
    const QString second = createPartFile(dir.path(), stem);
    // The first file takes the bare stem. Once that name is taken as a part file, the next one is
    // numbered from 2.
    EXPECT_EQ(QFileInfo(first).fileName(), stem + QStringLiteral(".part.mkv"));
    EXPECT_EQ(QFileInfo(second).fileName(), stem + QStringLiteral(" (2).part.mkv"));
    // Content is written so that finishing keeps these files; an empty part with no writer is
    // discarded, as the third one shows.
    writeFile(first, "matroska");
    writeFile(second, "matroska");
    const QString done = finishPartFile(first);
    EXPECT_EQ(QFileInfo(done).fileName(), stem + QStringLiteral(".mkv"));
    EXPECT_FALSE(QFileInfo::exists(first));
    // A finished file's name is taken too.
    const QString third = createPartFile(dir.path(), stem);
    // Number 2 is still held by the second part file and the bare stem by the finished file, so
    // the next free number is 3.
    EXPECT_EQ(QFileInfo(third).fileName(), stem + QStringLiteral(" (3).part.mkv"));
    // Nothing written and nobody writing: no file is left.
    EXPECT_TRUE(finishPartFile(third, true).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(third));
    EXPECT_EQ(QFileInfo(finishPartFile(second)).fileName(), stem + QStringLiteral(" (2).mkv"));
}

// After recovery, "a" finishes as " (2)" so the finished file with the same stem keeps its
// content, "b" takes its plain name, "c.mkv" is left alone, and the empty "d" part is removed
// without producing a file. A second recovery finds no part files and returns an empty list.
TEST(RecordingFiles, LeftoversAreRenamedWithoutReplacingAFinishedFile) {
    QTemporaryDir dir;
    const QDir d(dir.path());
    writeFile(d.filePath(QStringLiteral("a 2026-12-13 10.00.part.mkv")), "one");
    writeFile(d.filePath(QStringLiteral("a 2026-12-13 10.00.mkv")), "kept");
    writeFile(d.filePath(QStringLiteral("b 2026-12-13 11.00.part.mkv")), "two");
    writeFile(d.filePath(QStringLiteral("c.mkv")), "other");
    writeFile(d.filePath(QStringLiteral("d 2026-12-13 12.00.part.mkv")), "");
    const QStringList recovered = recoverPartFiles(dir.path());
    ASSERT_EQ(recovered.size(), 2);
    EXPECT_EQ(QFileInfo(recovered[0]).fileName(), QStringLiteral("a 2026-12-13 10.00 (2).mkv"));
    EXPECT_EQ(QFileInfo(recovered[1]).fileName(), QStringLiteral("b 2026-12-13 11.00.mkv"));
    QFile kept(d.filePath(QStringLiteral("a 2026-12-13 10.00.mkv")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
    EXPECT_TRUE(d.entryList({QStringLiteral("*.part.mkv")}, QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(d.filePath(QStringLiteral("d 2026-12-13 12.00.mkv"))));
    EXPECT_TRUE(recoverPartFiles(dir.path()).isEmpty());
}

TEST(RecordingFiles, TheFolderIsMadeUnderTheVideosFolder) {
    QTemporaryDir dir;
    const QString videos = QDir(dir.path()).filePath(QStringLiteral("视频"));
    // The videos folder does not exist beforehand, so recordingFolder creates the missing parents
    // along with QUORVI under them.
    const QString folder = recordingFolder(videos);
    EXPECT_EQ(folder, QDir(videos).filePath(QStringLiteral("QUORVI")));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // A file where the folder should be: no folder.
    const QString blocked = QDir(dir.path()).filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    writeFile(QDir(blocked).filePath(QStringLiteral("QUORVI")), "x");
    // A regular file already named QUORVI cannot become the folder, so the result is an empty
    // string instead of a path.
    EXPECT_TRUE(recordingFolder(blocked).isEmpty());
}

}  // namespace
}  // namespace quorvi
