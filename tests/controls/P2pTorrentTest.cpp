// The P2P player module streaming films over BitTorrent on loopback: the demo
// seeder as the only peer of a magnet, the demo site as the only (web) seed
// of a .torrent, and the bad inputs. DHT, local discovery, trackers and port
// mapping are off; the player listens on 127.0.0.1 only.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "P2pTestSupport.h"
#include "controls/Component.h"
#include "platform/Http.h"
#include "support/DemoSite.h"

namespace quorvi {
namespace {

using test::DemoSeeder;
using test::DemoSite;
using test::P2pHome;
using test::P2pRig;
using test::waitUntil;

const QString kFilm = QStringLiteral("storm.mp4");  // 120 s

// A bencoded single-file torrent of `content` named `name`.
QByteArray torrentOf(const QByteArray& name, const QByteArray& content) {
    const int pieceLength = 16384;
    QByteArray pieces;
    for (int at = 0; at < content.size(); at += pieceLength)
        pieces += QCryptographicHash::hash(content.mid(at, pieceLength), QCryptographicHash::Sha1);
    const QByteArray info = "d6:lengthi" + QByteArray::number(content.size()) + "e4:name" +
                            QByteArray::number(name.size()) + ':' + name + "12:piece lengthi" +
                            QByteArray::number(pieceLength) + "e6:pieces" +
                            QByteArray::number(pieces.size()) + ':' + pieces + 'e';
    return "d4:info" + info + 'e';
}

// Watches the download share until it reaches 100 or the time is up.
std::vector<int> downloadShares(const P2pRig& rig, int timeoutMs = 30000) {
    std::vector<int> seen;
    waitUntil(
        [&] {
            const int d = rig.get("get_DownPercent");
            if (seen.empty() || seen.back() != d) seen.push_back(d);
            return d == 100;
        },
        timeoutMs);
    return seen;
}

TEST(P2pTorrent, PlaysAMagnetWithTheDemoSeederAsItsOnlyPeer) {
    DemoSeeder seeder;
    ASSERT_TRUE(seeder.isRunning()) << seeder.error().toStdString();
    DemoSite site(seeder);
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    P2pHome home;
    P2pRig rig;
    ASSERT_TRUE(rig.loaded);

    // The magnet as the catalogue page lists it, naming the seeder.
    bool ok = false;
    const QString page = QString::fromUtf8(
        CurlHttp::fetch(site.url(QStringLiteral("/dyzuijinggengxin.html")), {}, &ok));
    ASSERT_TRUE(ok);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("href=\"(magnet:[^\"]*)\"")).match(page);
    ASSERT_TRUE(m.hasMatch());
    QString magnet = m.captured(1);
    magnet.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    EXPECT_EQ(magnet, seeder.magnet(kFilm));

    rig.open(magnet);
    EXPECT_EQ(rig.get("PlayState"), 4);  // buffering until enough is there
    const std::vector<int> shares = downloadShares(rig);
    ASSERT_EQ(shares.back(), 100) << ::testing::PrintToString(shares);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end())) << ::testing::PrintToString(shares);
    ASSERT_TRUE(rig.waitForState(3));
    EXPECT_EQ(rig.get("Duration"), 120);
    EXPECT_EQ(rig.text("get_MainInfo"), kFilm);
    ASSERT_TRUE(waitUntil([&] { return rig.get("Currentpos") >= 1; }));
    // Every byte came from the seeder: the site served no part of the film.
    for (const QString& line : site.accessLog())
        EXPECT_FALSE(line.contains(QStringLiteral("/media/film/"))) << line.toStdString();
    EXPECT_TRUE(
        QFileInfo(home.downloads() + u'/' + DemoSeeder::infoHash(kFilm) + u'/' + kFilm).isFile());

    rig.call("Stop");
    EXPECT_EQ(rig.get("PlayState"), 0);
    EXPECT_EQ(rig.get("get_DownPercent"), 0);
}

TEST(P2pTorrent, PlaysATorrentWithTheSiteAsItsOnlyWebSeed) {
    DemoSite site;  // no seeder runs
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    P2pHome home;
    P2pRig rig;
    ASSERT_TRUE(rig.loaded);
    rig.open(site.url(QStringLiteral("/p2p/storm.mp4.torrent")));
    EXPECT_EQ(rig.get("PlayState"), 4);
    ASSERT_TRUE(rig.waitForState(3)) << "site log:\n" << site.accessLog().join(u'\n').toStdString();
    EXPECT_EQ(rig.text("get_MainInfo"), kFilm);
    const std::vector<int> shares = downloadShares(rig);
    ASSERT_EQ(shares.back(), 100) << ::testing::PrintToString(shares);
    EXPECT_TRUE(site.waitForLog(QStringLiteral("/media/film/storm.mp4")));
}

// A slow seeder: a seek to 80 % plays long before the film is all there, so
// the pieces at the new place were fetched first.
TEST(P2pTorrent, ASeekMovesThePiecesFetchedFirst) {
    DemoSeeder seeder(/*uploadKiBps=*/24);
    ASSERT_TRUE(seeder.isRunning()) << seeder.error().toStdString();
    P2pHome home;
    P2pRig rig;
    ASSERT_TRUE(rig.loaded);
    rig.open(seeder.magnet(kFilm));
    ASSERT_TRUE(rig.waitForState(3, 30000));
    const int duration = rig.get("Duration");
    ASSERT_EQ(duration, 120);
    rig.put("Currentpos", duration * 8 / 10);
    ASSERT_TRUE(waitUntil(
        [&] { return rig.get("Currentpos") >= duration * 8 / 10 + 1 && rig.get("PlayState") == 3; },
        30000));
    // In play order the pieces at 80 % come only after 80 % of the film.
    EXPECT_LT(rig.get("get_DownPercent"), 80);
}

// A film played again comes from what was kept: no peer, no web seed.
TEST(P2pTorrent, AFilmPlayedAgainComesFromTheCache) {
    P2pHome home;
    QString magnet;
    {
        DemoSeeder seeder;
        ASSERT_TRUE(seeder.isRunning()) << seeder.error().toStdString();
        magnet = seeder.magnet(kFilm);
        P2pRig rig;
        ASSERT_TRUE(rig.loaded);
        rig.open(magnet);
        ASSERT_EQ(downloadShares(rig).back(), 100);
    }  // the player ends (its resume data is written), then the seeder
    P2pRig rig;
    ASSERT_TRUE(rig.loaded);
    rig.open(magnet);
    ASSERT_TRUE(rig.waitForState(3));
    EXPECT_EQ(rig.get("get_DownPercent"), 100);
    EXPECT_EQ(rig.text("get_MainInfo"), kFilm);
}

// Bad input: the player stops (state 0) within a bounded time, and the next
// film plays.
TEST(P2pTorrent, BadInputStopsThePlayerAndTheNextFilmPlays) {
    DemoSeeder seeder;
    ASSERT_TRUE(seeder.isRunning()) << seeder.error().toStdString();
    DemoSite site(seeder);
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    // Long enough for the last film's metadata on a loaded machine, short
    // enough that the case of metadata that never comes ends soon.
    P2pHome home(/*metadataTimeoutS=*/6);
    QFile corrupt(home.path(QStringLiteral("corrupt.torrent")));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("d4:infod6:lengthi-5e4:name0:ee");
    corrupt.close();
    QFile noVideo(home.path(QStringLiteral("notes.torrent")));
    ASSERT_TRUE(noVideo.open(QIODevice::WriteOnly));
    noVideo.write(torrentOf("notes.txt", QByteArray(40000, 'n')));
    noVideo.close();
    // Where the film would be written there is a folder: every write fails,
    // as on a full disk.
    ASSERT_TRUE(
        QDir().mkpath(home.downloads() + u'/' + DemoSeeder::infoHash(kFilm) + u'/' + kFilm));

    P2pRig rig;
    ASSERT_TRUE(rig.loaded);
    struct Case {
        const char* what;
        QString address;
        bool local = false;
    };
    const Case cases[] = {
        {"metadata never arrives", QStringLiteral("magnet:?xt=urn:btih:%1&x.pe=127.0.0.1:%2")
                                       .arg(QString(40, u'7'))
                                       .arg(seeder.port())},
        {"corrupt .torrent", corrupt.fileName(), true},
        {".torrent not found", site.url(QStringLiteral("/p2p/nothing.mp4.torrent"))},
        {"torrent without a video", noVideo.fileName(), true},
        {"storage fails", seeder.magnet(kFilm)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.local)
            rig.openLocal(c.address);
        else
            rig.open(c.address);
        EXPECT_TRUE(rig.waitForState(0, 15000));
        EXPECT_EQ(rig.get("get_DownPercent"), 0);
    }
    QDir(home.downloads() + u'/' + DemoSeeder::infoHash(kFilm) + u'/' + kFilm).removeRecursively();
    rig.open(seeder.magnet(kFilm));
    EXPECT_TRUE(rig.waitForState(3));
}

// The downloads stay under their cap: the oldest film goes first, and a film
// bigger than the cap is not fetched at all.
TEST(P2pTorrent, DownloadsStayUnderTheirCap) {
    DemoSeeder seeder;
    ASSERT_TRUE(seeder.isRunning()) << seeder.error().toStdString();
    const qint64 film = QFileInfo(DemoSite::generatedRoot() + "/media/film/" + kFilm).size();
    const qint64 capMiB = film / (1 << 20) + 2;
    P2pHome home(15, capMiB);
    // Two earlier films of 1 MiB each, the first one older.
    for (const char* name : {"old", "newer"}) {
        const QString dir = home.downloads() + u'/' + QLatin1String(name);
        ASSERT_TRUE(QDir().mkpath(dir));
        QFile f(dir + QStringLiteral("/film.mkv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1 << 20, 'x'));
        f.close();
        QTest::qWait(1100);  // folder times a second apart
    }
    P2pRig rig;
    ASSERT_TRUE(rig.loaded);
    rig.open(seeder.magnet(kFilm));
    ASSERT_TRUE(rig.waitForState(3));
    EXPECT_FALSE(QFileInfo::exists(home.downloads() + QStringLiteral("/old")));
    EXPECT_TRUE(QFileInfo::exists(home.downloads() + QStringLiteral("/newer")));
}

TEST(P2pTorrent, AFilmBiggerThanTheCapIsNotFetched) {
    DemoSeeder seeder;
    ASSERT_TRUE(seeder.isRunning()) << seeder.error().toStdString();
    P2pHome home(15, /*cacheLimitMiB=*/0);
    {
        P2pRig rig;
        ASSERT_TRUE(rig.loaded);
        rig.open(seeder.magnet(kFilm));
        EXPECT_TRUE(rig.waitForState(0, 15000));
    }  // the player and its session are gone: nothing more can be written
    // Pieces that came in the moment between the metadata and the film
    // found too big went with it.
    EXPECT_FALSE(
        QFileInfo::exists(home.downloads() + u'/' + DemoSeeder::infoHash(kFilm) + u'/' + kFilm));
}

}  // namespace
}  // namespace quorvi
