// Pieces of the channel lists below the window: per-load player options, the store's files, and the
// single-instance hand-over.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <optional>

#include "controls/mpv/MpvCore.h"
#include "platform/SingleInstance.h"
#include "sources/ChannelLists.h"
#include "support/TestServices.h"

namespace quorvi::test {
namespace {

TEST(PerLoadOptions, OnlyTheChannelsOptionsWhole) {
    EXPECT_EQ(MpvCore::fileOptionsText({{"referrer", "http://a/b,c=\"d\""},
                                        {"user-agent", "UA/1 (X, Y)"},
                                        {"script", "/tmp/evil.lua"}}),
              "referrer=%16%http://a/b,c=\"d\",user-agent=%11%UA/1 (X, Y)");
    EXPECT_EQ(MpvCore::fileOptionsText({{"referrer", "http://a/\r\nX-Evil: 1"}}), "");
    EXPECT_EQ(MpvCore::fileOptionsText({{"user-agent", "频道"}}), "user-agent=%6%频道");
}

TEST(ChannelListStore, KeptListsAndCopiesSurviveARestartAndAreRemovedWhole) {
    QTemporaryDir folder, files;
    QFile list(files.filePath("tv.m3u"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("#EXTM3U\n#PLAYLIST:家里的\n#EXTINF:-1 group-title=\"A\",a\nhttp://h/a\n");
    list.close();
    const QUrl address = QUrl::fromLocalFile(list.fileName());
    {
        ChannelLists lists(folder.path());
        std::optional<ListLoad> load;
        lists.fetch(address, [&](const ListLoad& l) { load = l; });
        ASSERT_TRUE(waitUntil([&] { return load.has_value(); }));
        EXPECT_EQ(lists.add(*load), 0);
        EXPECT_EQ(lists.add(*load), 0);  // known: renewed, not doubled
    }
    QFile::remove(list.fileName());
    ChannelLists again(folder.path());
    ASSERT_EQ(again.lists().size(), 1);
    EXPECT_EQ(again.lists()[0].name, "家里的");
    EXPECT_EQ(again.lists()[0].groups, QStringList{"A"});
    std::optional<ListLoad> load;
    again.load(0, [&](const ListLoad& l) { load = l; });
    ASSERT_TRUE(waitUntil([&] { return load.has_value(); }));
    ASSERT_TRUE(load->playlist);
    EXPECT_TRUE(load->fromSavedCopy);
    EXPECT_EQ(load->problem, "无法打开频道列表文件");
    again.remove(0);
    again.waitForWrites();
    EXPECT_TRUE(ChannelLists(folder.path()).lists().isEmpty());
    EXPECT_TRUE(QDir(folder.filePath("channel-lists")).entryList(QDir::Files).isEmpty());
}

TEST(SingleInstance, ArgumentsReachTheRunningProgramAndAStaleSocketIsReplaced) {
    QTemporaryDir runtime;
    const QString path = runtime.filePath("quorvi.socket");
    EXPECT_EQ(SingleInstance::handOver(path, {"x"}), SingleInstance::HandOver::NobodyListens);

    // A socket file left by a killed program.
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(path);
        memcpy(a.sun_path, p.constData(), static_cast<size_t>(p.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(SingleInstance::handOver(path, {"x"}), SingleInstance::HandOver::NobodyListens);

    SingleInstance running(path);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);
    const QStringList args{"http://127.0.0.1:1/iptv/index.m3u", "/tmp/电影 1.mp4"};
    QFuture<SingleInstance::HandOver> handed =
        QtConcurrent::run([&] { return SingleInstance::handOver(path, args); });
    ASSERT_TRUE(waitUntil([&] { return handed.isFinished(); }));
    EXPECT_EQ(handed.result(), SingleInstance::HandOver::Taken);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][0].toStringList(), args);
}

TEST(SingleInstance, RelativePathsAreMadeAbsoluteAndOptionsLeftOut) {
    char a0[] = "quorvi", a1[] = "-platform", a2[] = "list.m3u", a3[] = "http://h/x.m3u";
    char* argv[] = {a0, a1, a2, a3};
    EXPECT_EQ(SingleInstance::arguments(4, argv),
              (QStringList{QDir::current().absoluteFilePath("list.m3u"), "http://h/x.m3u"}));
}

}  // namespace
}  // namespace quorvi::test
