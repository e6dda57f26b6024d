/*
 * Tests the link checks that decide which addresses reach which player. isNetworkMediaLink admits
 * a fixed set of network schemes that carry a host; isOwnListLink adds udp and rtp for the user's
 * own lists, and isDatagramLink picks those out. isP2pFilmLink admits magnets with a btih hash and
 * torrent links over http, and isLocalMediaFile admits absolute paths of existing files. Each
 * table has one row per address, and a failed row prints its address.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "controls/MediaLinks.h"

namespace quorvi {
namespace {

// Schemes match in any case, yet FILE is refused like file. Local or generated schemes, bare
// paths, empty text, a scheme with no host, a single slash, ftp and unknown schemes are refused,
// and so is a link with an embedded newline even though its first line alone would pass.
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

// The user's own lists may also give udp and rtp links (multicast television);
// those pass the same checks, and every other link is judged as above.
TEST(MediaLinks, OwnListsMayAlsoGiveUdpAndRtp) {
    // Each row gives the expected answer of isOwnListLink and of isDatagramLink.
    struct Case {
        const char* address;
        bool ownList;
        bool datagram;
    };
    const Case cases[] = {
        {"udp://@239.1.1.1:5000", true, true},
        {"UDP://239.1.1.1:5000?fifo_size=100", true, true},
        {"rtp://239.0.0.1:5000", true, true},
        {"rtsp://192.168.1.1/iptv/1", true, false},
        {"http://192.168.1.1:4022/rtp/239.1.1.1:5000", true, false},
        {"udp://", false, false},
        {"udp://@239.1.1.1:5000\nfile:///etc/passwd", false, false},
        {"srtp://239.0.0.1:5000", false, false},
        {"file:///etc/passwd", false, false},
    };
    for (const Case& c : cases) {
        const QString link = QString::fromUtf8(c.address);
        EXPECT_EQ(isOwnListLink(link), c.ownList) << c.address;
        EXPECT_EQ(isDatagramLink(link), c.datagram) << c.address;
        // A udp or rtp link is never a network media link, so only the own-list check lets it
        // through.
        if (c.datagram) {
            EXPECT_FALSE(isNetworkMediaLink(link)) << c.address;
        }
    }
}

// Magnets are films of the P2P player only: the other players still refuse
// them, and a magnet with a control character is refused like any link.
TEST(MediaLinks, MagnetsReachOnlyTheP2pPlayer) {
    struct Case {
        const char* address;
        bool p2p;
    };
    // A magnet counts only in the "magnet:?" form with an xt=urn:btih hash, in either parameter
    // order and with the scheme in any case; a torrent link over http counts, a local torrent file
    // does not.
    const Case cases[] = {
        {"magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567&dn=a.mp4", true},
        {"MAGNET:?dn=a.mp4&xt=urn:btih:0123456789abcdef0123456789abcdef01234567", true},
        {"magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567&x.pe=127.0.0.1:6881", true},
        {"http://127.0.0.1:8066/p2p/storm.mp4.torrent", true},
        {"magnet:?dn=no-hash.mp4", false},
        {"magnet:", false},
        {"magnet:xt=urn:btih:0123456789abcdef0123456789abcdef01234567", false},
        {"file:///tmp/a.torrent", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isP2pFilmLink(QString::fromUtf8(c.address)), c.p2p) << c.address;
        // Every magnet row, valid or not, is refused by isNetworkMediaLink.
        if (QString::fromUtf8(c.address).startsWith(QLatin1String("magnet"), Qt::CaseInsensitive)) {
            EXPECT_FALSE(isNetworkMediaLink(QString::fromUtf8(c.address))) << c.address;
        }
    }
    // A newline, carriage return, tab, 0x01 or DEL in the middle of an otherwise valid magnet
    // refuses it in both checks.
    for (const char* bad : {"\n", "\r", "\t", "\x01", "\x7f"}) {
        const QString link =
            QStringLiteral("magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567") +
            QString::fromUtf8(bad) + QStringLiteral("&dn=a.mp4");
        EXPECT_FALSE(isMagnetLink(link));
        EXPECT_FALSE(isP2pFilmLink(link));
    }
}

// Only the absolute path of an existing file passes, including a non-ASCII name; a folder, a
// missing file, a file URL, a relative name and empty text are refused.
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
