// A GIF recording made from the real MainWindow stays until it is saved:
// saves that fail one way after another are told, the save dialog comes
// back each time, and the save that works writes every frame.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FaultSupport.h"
#include "tools/GifFile.h"
#include "tools/GifRecorderTool.h"

using namespace quorvi;
using namespace quorvi::test;

TEST(GifFaults, RecordingSurvivesEveryFailedSaveUntilOneWorks) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const QString failing[] = {
        dir.filePath("missing/rec.gif"),  // a folder that is not there
        dir.filePath("plain/rec.gif"),    // a "folder" that is a plain file
        dir.filePath("folder"),           // a name taken by a folder
    };

    TestServices ts;
    ts.services.settings.siteBase = stoppedServer();
    GlobalState state;
    MainWindow w(ts.services, state);
    w.show();
    GifRecorderTool& tool = w.gifRecorder();
    ts.dialogs->answerMessage(MsgResult::Yes);  // the entry prompt
    tool.open();
    ASSERT_NE(tool.window(), nullptr);
    GifRecorderWindow& recorder = *tool.window();
    ts.dialogs->answerMessage(MsgResult::Ok);  // whole screen: start
    recorder.onWholeScreen();
    constexpr int kFrames = 4;
    for (int i = 0; i < kFrames; ++i) recorder.onCaptureTick();
    ASSERT_EQ(tool.state().frames, kFrames);
    ts.dialogs->clear();

    for (const QString& path : failing) {
        ts.dialogs->answerFile(path);
        ts.dialogs->answerMessage(MsgResult::Ok);
    }
    const QString good = dir.filePath("rec.gif");
    ts.dialogs->answerFile(good);
    recorder.onStopAndSave();

    int saveDialogs = 0;
    for (const auto& a : ts.dialogs->asked())
        saveDialogs += a.kind == DialogsDouble::Asked::SaveFile;
    EXPECT_EQ(saveDialogs, std::size(failing) + 1);
    const QList<MessageBoxRequest> boxes = ts.dialogs->messages();
    ASSERT_EQ(boxes.size(), std::size(failing));
    for (const MessageBoxRequest& box : boxes) {
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("GIF图片保存失败：")) &&
                    box.text.endsWith(QStringLiteral("录制内容仍然保留，请另选保存位置。")))
            << box.text.toStdString();
    }
    const DecodedGif gif = decodeGif(good);
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.frames.size(), kFrames);
    // The failed targets hold nothing, not even a part of the file.
    EXPECT_FALSE(QFile::exists(failing[0]));
    EXPECT_FALSE(QFile::exists(failing[1]));
    EXPECT_TRUE(QFileInfo(failing[2]).isDir());
    EXPECT_EQ(QDir(failing[2]).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
}
