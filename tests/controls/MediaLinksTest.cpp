#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "controls/MediaLinks.h"

namespace quorvi {
namespace {

TEST(MediaLinks, OnlyNetworkSchemesReachAPlayer) {
    struct Case {
        const char* address;
        bool playable;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8066/live/cctv1.flv", true},
        {"HTTPS://example.org/a.mp4", true},
        {"rtmp://media.example/live/x", true},
        {"rtmpt://media.example/live/x", true},
        {"rtmpe://media.example/live/x", true},
        {"rtsp://cam.example/1", true},
        {"mms://stream.example/tv", true},
        {"mmsh://stream.example/tv", true},
        {"mmst://stream.example/tv", true},
        {"file:///etc/passwd", false},
        {"FILE:///home/x.mp4", false},
        {"av://lavfi:sine", false},
        {"lavfi://sine", false},
        {"edl://%20%/etc/passwd,0,1", false},
        {"memory://abc", false},
        {"/home/user/film.mp4", false},
        {"film.mp4", false},
        {"", false},
        {"http://", false},
        {"http:/example.org/x", false},
        {"ftp://example.org/x.mp4", false},
        {"javascript:alert(1)", false},
        {"httpx://example.org/a", false},
        {"://example.org", false},
        {"http://example.org/a\nfile:///etc/passwd", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isNetworkMediaLink(QString::fromUtf8(c.address)), c.playable) << c.address;
}

TEST(MediaLinks, LocalFilesAreAbsolutePathsOfExistingFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString film = dir.filePath(QStringLiteral("影片.mp4"));
    QFile f(film);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    EXPECT_TRUE(isLocalMediaFile(film));
    EXPECT_FALSE(isLocalMediaFile(dir.path()));  // a folder
    EXPECT_FALSE(isLocalMediaFile(dir.filePath(QStringLiteral("gone.mp4"))));
    EXPECT_FALSE(isLocalMediaFile(QStringLiteral("file://") + film));
    EXPECT_FALSE(isLocalMediaFile(QStringLiteral("影片.mp4")));
    EXPECT_FALSE(isLocalMediaFile(QString()));
}

}  // namespace
}  // namespace quorvi
