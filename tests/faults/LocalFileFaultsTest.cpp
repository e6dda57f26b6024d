// Paths that lists and guides name: a list from the network may name only
// network guides and logos, and a local list or guide is read only when it is
// a regular file (a FIFO named there held the program for good, even past
// SIGTERM).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent>

#include "guide/GuideImport.h"
#include "guide/GuideRefresher.h"
#include "sources/ChannelLists.h"
#include "sources/PlaylistFetch.h"
#include "support/DemoSite.h"
#include "support/TestServices.h"

namespace quorvi::test {
namespace {

// A FIFO with no writer: opening it for reading waits until one comes.
struct Fifo {
    Fifo() : path(dir.filePath(QStringLiteral("fifo"))) {
        created = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    }
    // Lets a reader stuck in open() go: it opens, sees the end and returns.
    ~Fifo() { release(); }
    void release() const {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    QTemporaryDir dir;
    QString path;
    bool created = false;
};

// What `work` returns, run off this thread; nothing when it did not come
// back within 10 s (it is let go then, and the test fails).
template <typename T>
std::optional<T> within10s(const Fifo& fifo, std::function<T()> work) {
    QFuture<T> done = QtConcurrent::run(std::move(work));
    if (!waitUntil([&] { return done.isFinished(); }, 10000)) {
        fifo.release();
        done.waitForFinished();
        return std::nullopt;
    }
    return done.result();
}

TEST(LocalFileFaults, AFifoIsNeitherAListNorAGuide) {
    Fifo fifo;
    ASSERT_TRUE(fifo.created) << "mkfifo";

    const auto list = within10s<FetchedPlaylist>(
        fifo, [&] { return fetchPlaylist(QUrl::fromLocalFile(fifo.path)); });
    ASSERT_TRUE(list.has_value()) << "reading the list waited on the FIFO";
    EXPECT_EQ(list->problem, QStringLiteral("频道列表不是普通文件，未读取"));

    for (const QString& source : {fifo.path, QUrl::fromLocalFile(fifo.path).toString()}) {
        QTemporaryDir data;
        const auto guide = within10s<GuideImportResult>(fifo, [&] {
            GuideImportRequest request;
            request.source = source;
            request.databasePath = data.filePath(QStringLiteral("guide.db"));
            return importGuideInBackground(request).result();
        });
        ASSERT_TRUE(guide.has_value())
            << "reading the guide waited on the FIFO: " << source.toStdString();
        EXPECT_EQ(guide->stored, 0);
        EXPECT_EQ(guide->problem, QStringLiteral("节目指南不是普通文件，未读取。"));
    }
}

// A list served over http names a local guide and a local logo: the guide
// is refused without being opened, and said so; the logo is dropped.
TEST(LocalFileFaults, AListFromTheNetworkNamesNoLocalGuideOrLogo) {
    Fifo fifo;
    ASSERT_TRUE(fifo.created) << "mkfifo";
    QTemporaryDir root;
    QFile body(root.filePath(QStringLiteral("list.m3u")));
    ASSERT_TRUE(body.open(QIODevice::WriteOnly));
    // (A bare path there is resolved against the list's own address.)
    body.write("#EXTM3U url-tvg=\"" + QUrl::fromLocalFile(fifo.path).toEncoded() +
               "\"\n#EXTINF:-1 tvg-id=\"a\" tvg-logo=\"file:///etc/hostname\",A\n"
               "http://127.0.0.1:9/a.ts\n");
    body.close();
    DemoSite site(root.path());
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();

    QTemporaryDir data;
    ManualClock clock;
    ChannelLists lists(data.filePath(QStringLiteral("data")));
    GuideRefresher refresher(lists, clock,
                             {data.filePath(QStringLiteral("guide.db")),
                              data.filePath(QStringLiteral("cache")), kMaxGuideBytes});
    QSignalSpy problems(&refresher, &GuideRefresher::problem);
    bool added = false;
    lists.fetch(QUrl(site.url(QStringLiteral("/list.m3u"))), [&](const ListLoad& load) {
        ASSERT_TRUE(load.playlist) << load.problem.toStdString();
        lists.add(load);
        added = true;
    });
    ASSERT_TRUE(waitUntil([&] { return added; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return !refresher.busy(); }, 10000));
    // Said at each load of the list.
    ASSERT_FALSE(problems.isEmpty());
    for (const QList<QVariant>& said : problems)
        EXPECT_TRUE(
            said[0].toString().startsWith(QStringLiteral("网络上的频道列表不能使用本地节目指南")))
            << said[0].toString().toStdString();
    // Nobody opened the FIFO for reading: a writer finds no reader.
    const int writer = ::open(QFile::encodeName(fifo.path).constData(), O_WRONLY | O_NONBLOCK);
    EXPECT_LT(writer, 0);
    if (writer >= 0) ::close(writer);
    const auto playlist = lists.playlist(0);
    ASSERT_TRUE(playlist);
    ASSERT_EQ(playlist->channels.size(), 1u);
    EXPECT_EQ(playlist->channels[0].tvgLogo, QString());
}

}  // namespace
}  // namespace quorvi::test
