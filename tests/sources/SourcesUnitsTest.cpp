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

#include "controls/MediaLinks.h"
#include "controls/mpv/MpvLoadCommand.h"
#include "platform/SingleInstance.h"
#include "sources/ChannelLists.h"
#include "sources/ChannelLoadOptions.h"
#include "support/TestServices.h"

namespace quorvi::test {
namespace {

// A libmpv node as Qt values, to compare whole.
QVariant fromNode(const mpv_node& node) {
    // Only strings and maps are converted; any other format becomes a text naming its number, so
    // an unexpected node shows up as a mismatch in the comparison instead of being dropped.
    switch (node.format) {
        case MPV_FORMAT_STRING:
            return QString::fromUtf8(node.u.string);
        case MPV_FORMAT_NODE_MAP: {
            QVariantMap map;
            // Map keys and values are parallel arrays of num entries, and values are converted
            // recursively.
            for (int i = 0; i < node.u.list->num; ++i)
                map.insert(QString::fromUtf8(node.u.list->keys[i]),
                           fromNode(node.u.list->values[i]));
            return map;
        }
        default:
            return QStringLiteral("unexpected format %1").arg(int(node.format));
    }
}

// For each case, the command's whole node must equal the loadfile map, with an options entry added
// only when the case expects options.
TEST(PerLoadOptions, LoadfileWithNamedArgumentsAndOnlyTheChannelsOptionsWhole) {
    const QVariantMap load{{"name", "loadfile"}, {"url", "http://h/a.ts"}, {"flags", "replace"}};
    const struct {
        const char* what;
        QVariantMap fileOptions;
        QVariantMap options;  // empty: no options argument at all
    } cases[] = {
        {"no options", {}, {}},
        {"values whole, commas and quotes included; other options left out",
         {{"referrer", "http://a/b,c=\"d\""},
          {"user-agent", "UA/1 (X, Y)"},
          {"script", "/tmp/evil.lua"},
          {"own-list", true}},
         {{"referrer", "http://a/b,c=\"d\""}, {"user-agent", "UA/1 (X, Y)"}}},
        {"a value with control characters is left out",
         {{"referrer", "http://a/\r\nX-Evil: 1"}},
         {}},
        {"text beyond ASCII", {{"user-agent", "频道"}}, {{"user-agent", "频道"}}},
        {"header fields as one list, commas escaped, bad fields left out",
         {{"http-header-fields",
           QStringList{"Origin: http://o", "Cookie: a=1, b=2", "X-Path: c:\\d,\\", "Bad\r\nX: 1",
                       "no colon", "Two Words: x"}}},
         {{"http-header-fields", "Origin: http://o,Cookie: a=1\\, b=2,X-Path: c:\\d\\,\\"}}},
        {"a field ending in a backslash goes last, a second one is left out",
         {{"http-header-fields", QStringList{"X-A: a\\", "X-B: b", "X-C: c\\"}}},
         {{"http-header-fields", "X-B: b,X-A: a\\"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QVariantMap expected = load;
        // An empty expected options map means the node must carry no options key at all, not an
        // empty one.
        if (!c.options.isEmpty()) expected.insert("options", c.options);
        const MpvLoadCommand command(QStringLiteral("http://h/a.ts"), c.fileOptions);
        // Comparing the whole map fails on any extra key, so options the case leaves out (the
        // script path, own-list) must be absent.
        EXPECT_EQ(fromNode(*command.node()).toMap(), expected);
    }
}

TEST(PerLoadOptions, AChannelsLinkIsMarkedAsTheUsersOwn) {
    Channel channel;
    channel.link = QStringLiteral("udp://@239.1.1.1:5000");
    // A channel with only a link yields exactly the own-list flag and nothing else.
    EXPECT_EQ(loadOptionsFor(channel), (QVariantMap{{QLatin1String(kOwnListOption), true}}));
}

TEST(ChannelListStore, KeptListsAndCopiesSurviveARestartAndAreRemovedWhole) {
    QTemporaryDir folder, files;
    QFile list(files.filePath("tv.m3u"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // The list names itself in its PLAYLIST line and has one channel in group A; both must come
    // back after the restart.
    list.write("#EXTM3U\n#PLAYLIST:家里的\n#EXTINF:-1 group-title=\"A\",a\nhttp://h/a\n");
    list.close();
    const QUrl address = QUrl::fromLocalFile(list.fileName());
    {
        ChannelLists lists(folder.path());
        std::optional<ListLoad> load;
        // fetch answers through the callback later, so the test polls until the load has arrived.
        lists.fetch(address, [&](const ListLoad& l) { load = l; });
        ASSERT_TRUE(waitUntil([&] { return load.has_value(); }));
        EXPECT_EQ(lists.add(*load), 0);
        // The second add of the same address returns the same index, and the restarted store below
        // must hold one list, not two.
        EXPECT_EQ(lists.add(*load), 0);  // known: renewed, not doubled
    }
    // With the source file gone, the later load can only succeed from the store's saved copy.
    QFile::remove(list.fileName());
    // A new store over the same folder must rebuild its lists from what the first one wrote.
    ChannelLists again(folder.path());
    ASSERT_EQ(again.lists().size(), 1);
    EXPECT_EQ(again.lists()[0].name, "家里的");
    EXPECT_EQ(again.lists()[0].groups, QStringList{"A"});
    std::optional<ListLoad> load;
    again.load(0, [&](const ListLoad& l) { load = l; });
    ASSERT_TRUE(waitUntil([&] { return load.has_value(); }));
    ASSERT_TRUE(load->playlist);
    EXPECT_TRUE(load->fromSavedCopy);
    // The playlist still comes from the saved copy while the problem text reports that the source
    // could not be opened.
    EXPECT_EQ(load->problem, "无法打开频道列表文件");
    again.remove(0);
    // Removal writes may still be pending, so both checks below wait for them: a fresh store must
    // see no lists and the copies folder must hold no files.
    again.waitForWrites();
    EXPECT_TRUE(ChannelLists(folder.path()).lists().isEmpty());
    EXPECT_TRUE(QDir(folder.filePath("channel-lists")).entryList(QDir::Files).isEmpty());
}

TEST(SingleInstance, ArgumentsReachTheRunningProgramAndAStaleSocketIsReplaced) {
    QTemporaryDir runtime;
    const QString path = runtime.filePath("quorvi.socket");
    // With no socket file at all, the hand-over finds no listener.
    EXPECT_EQ(SingleInstance::handOver(path, {"x"}), SingleInstance::HandOver::NobodyListens);

    // A socket file left by a killed program.
    {
        // Binding creates the socket file, but closing without listen leaves a file nobody answers
        // on, as a killed program would.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(path);
        // The path is copied without its terminating zero; a{} zeroed the whole struct, so
        // sun_path still ends in one.
        memcpy(a.sun_path, p.constData(), static_cast<size_t>(p.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFile::exists(path));
    // The existing file alone must not count as a running program.
    EXPECT_EQ(SingleInstance::handOver(path, {"x"}), SingleInstance::HandOver::NobodyListens);

    // listen must succeed over the stale file left above.
    SingleInstance running(path);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);
    const QStringList args{"http://127.0.0.1:1/iptv/index.m3u", "/tmp/电影 1.mp4"};
    // handOver runs on a worker thread so that this thread stays free to run waitUntil while the
    // listening instance takes the connection.
    QFuture<SingleInstance::HandOver> handed =
        QtConcurrent::run([&] { return SingleInstance::handOver(path, args); });
    ASSERT_TRUE(waitUntil([&] { return handed.isFinished(); }));
    EXPECT_EQ(handed.result(), SingleInstance::HandOver::Taken);
    ASSERT_EQ(received.size(), 1);
    // All arguments arrive in one emission as a single string list, with spaces and text beyond
    // ASCII intact.
    EXPECT_EQ(received[0][0].toStringList(), args);
}

TEST(SingleInstance, RelativePathsAreMadeAbsoluteAndOptionsLeftOut) {
    // The program name and the dash-led word are dropped, the relative file name is resolved
    // against the current folder, and the URL passes unchanged; list.m3u is kept even though it
    // follows -platform.
    char a0[] = "quorvi", a1[] = "-platform", a2[] = "list.m3u", a3[] = "http://h/x.m3u";
    char* argv[] = {a0, a1, a2, a3};
    EXPECT_EQ(SingleInstance::arguments(4, argv),
              (QStringList{QDir::current().absoluteFilePath("list.m3u"), "http://h/x.m3u"}));
}

}  // namespace
}  // namespace quorvi::test
