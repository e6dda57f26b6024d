/*
 * Checks that the skin engine applies a file's style sheet only when the file is a skin:
 * SkinH_Attach_Ex returns 1 and hands the sheet after the header to the engine's callback exactly
 * once, or returns 0 and calls nothing. SkinH_Attach applies the default skin, which bad paths
 * then leave in place. The shipped .she files must load through SkinFile::load with names matching
 * their file names. Each shipped sheet and the default must also pass a whole-application
 * style-sheet parse with no Qt warning, seen through a temporary message handler.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include "controls/skin/SkinEngine.h"
#include "support/BuildPaths.h"

using namespace quorvi;

namespace {

// Global because qInstallMessageHandler takes a plain function pointer, so the handler cannot
// capture a list; it only fills while recordWarnings is installed.
QStringList g_warnings;
void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg || type == QtCriticalMsg) g_warnings << text;
}

// WriteOnly truncates, so each case rewriting the same name leaves nothing of the one before; the
// QFile closes when it goes out of scope, before the engine reads the path. A failed open is an
// EXPECT, so the remaining cases still run.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

TEST(SkinEngineTest, FilesThatAreSkinsAndFilesThatAreNot) {
    QTemporaryDir dir;
    const struct {
        const char* what;
        QByteArray bytes;
        bool skin;
        QString name;
        QString sheet;
    } cases[] = {
        {"a skin", "QUORVI-SKIN 1\n名称: 测试\n作者: 我\n---\nQPushButton { color: red; }\n", true,
         QStringLiteral("测试"), "QPushButton { color: red; }\n"},
        {"CRLF lines, a byte-order mark and unknown keys",
         "\xEF\xBB\xBFQUORVI-SKIN 1\r\nname: Night\r\n颜色: 黑\r\n---\r\nQMenu { }\r\n", true,
         "Night", "QMenu { }\n"},
        {"an empty style sheet", "QUORVI-SKIN 1\n---\n", true, "", ""},
        {"no header end", "QUORVI-SKIN 1\n名称: 坏\nQPushButton { }\n", false, "", ""},
        {"another format", "SKINH 2\n---\nQPushButton { }\n", false, "", ""},
        {"a media file", QByteArray("FLV\x01\x05\x00\x00\x00\x09", 9), false, "", ""},
        {"not UTF-8", "QUORVI-SKIN 1\n\xC3\x28\n---\n", false, "", ""},
        {"empty", "", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = write(dir, QStringLiteral("x.she"), c.bytes);
        QStringList applied;
        // A fresh engine per case, so current() and the applied list show only this case.
        SkinEngine engine([&](const QString& sheet) { applied << sheet; });
        const int result = engine.SkinH_Attach_Ex(path, QString());
        EXPECT_EQ(result, c.skin ? 1 : 0);
        if (c.skin) {
            // The second case shows that CRLF comes out as LF and the byte-order mark is dropped,
            // while unknown header keys are ignored.
            EXPECT_EQ(applied, QStringList{c.sheet});
            EXPECT_EQ(engine.current().name, c.name);
        } else {
            EXPECT_TRUE(applied.isEmpty());
        }
    }
}

TEST(SkinEngineTest, FoldersMissingFilesAndEmptyPathsChangeNothing) {
    QTemporaryDir dir;
    QStringList applied;
    SkinEngine engine([&](const QString& sheet) { applied << sheet; });
    EXPECT_EQ(engine.SkinH_Attach(), 1);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(engine.current().name, QStringLiteral("默认"));
    // A folder, a missing file and an empty path each return 0 and apply nothing, so the default
    // stays current.
    for (const QString& path : {dir.path(), dir.filePath("missing.she"), QString()}) {
        EXPECT_EQ(engine.SkinH_Attach_Ex(path, QString()), 0) << path.toStdString();
    }
    EXPECT_EQ(applied.size(), 1);
    EXPECT_EQ(engine.current().name, QStringLiteral("默认"));
}

TEST(SkinEngineTest, TheShippedSkinsAndTheDefaultAreValidStyleSheets) {
    const QDir skins(test::sourceDir() + QStringLiteral("/resources/skins"));
    const QStringList files = skins.entryList({"*.she"}, QDir::Files);
    // The count of shipped skins is fixed; adding or removing a .she file means changing it.
    ASSERT_EQ(files.size(), 3);
    QStringList sheets{SkinEngine::defaultSkin().styleSheet};
    for (const QString& file : files) {
        const auto skin = SkinFile::load(skins.filePath(file));
        ASSERT_TRUE(skin.has_value()) << file.toStdString();
        EXPECT_EQ(skin->name + ".she", file);
        sheets << skin->styleSheet;
    }
    // The whole application takes each sheet without a parse error (a broken
    // sheet shows that such an error would be seen).
    const auto warningsFor = [](const QString& sheet) {
        g_warnings.clear();
        // The handler is restored and the sheet cleared before returning, so no later test
        // inherits them; ensurePolished makes the button take the sheet, which is where a parse
        // warning would come.
        const QtMessageHandler previous = qInstallMessageHandler(recordWarnings);
        qApp->setStyleSheet(sheet);
        QPushButton button(QStringLiteral("播放"));
        button.ensurePolished();
        qInstallMessageHandler(previous);
        qApp->setStyleSheet(QString());
        return g_warnings;
    };
    // Without this unterminated rule producing a warning, the empty lists below would prove
    // nothing.
    EXPECT_FALSE(warningsFor(QStringLiteral("QPushButton { color: red; ")).isEmpty());
    for (const QString& sheet : sheets) {
        const QStringList warnings = warningsFor(sheet);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }
}

}  // namespace
