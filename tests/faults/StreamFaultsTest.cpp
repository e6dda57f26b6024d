// Streams and links written to fool the players: local protocols named
// inside a network stream, links that answer with a playlist, local paths
// in a programme list, and streams that report absurd durations. Each is
// played on the real engines (libmpv, no picture, no sound).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QtEndian>
#include <cmath>
#include <cstring>

#include "FaultSupport.h"
#include "catalogue/Catalogue.h"
#include "catalogue/ProgrammeList.h"
#include "catalogue/Section.h"
#include "controls/mpv/AsxPlaylist.h"
#include "controls/mpv/MpvCore.h"
#include "hosting/QvodControl.h"
#include "playback/LocalFiles.h"
#include "playback/MediaPlayer.h"
#include "playback/Playback.h"
#include "support/DemoSite.h"
#include "support/QuietPlayer.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

bool ffmpeg(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"),
                                                  QStringLiteral("error"), QStringLiteral("-y")} +
                                          args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Small media made here with ffmpeg: a few seconds of test picture and tone.
struct Media {
    Media() {
        const QStringList source = {
            QStringLiteral("-f"),   QStringLiteral("lavfi"),
            QStringLiteral("-i"),   QStringLiteral("testsrc=size=160x120:rate=10:duration=4"),
            QStringLiteral("-f"),   QStringLiteral("lavfi"),
            QStringLiteral("-i"),   QStringLiteral("sine=frequency=440:duration=4"),
            QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
            QStringLiteral("-c:a"), QStringLiteral("mp2")};
        made = ffmpeg(source + QStringList{QStringLiteral("-f"), QStringLiteral("mpegts"),
                                           path(QStringLiteral("clip.ts"))}) &&
               ffmpeg(source + QStringList{path(QStringLiteral("film.mkv"))});
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    void write(const QString& name, const QByteArray& body) const {
        QFile f(path(name));
        if (f.open(QIODevice::WriteOnly)) f.write(body);
    }
    QByteArray read(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    bool made = false;
};

#define ASSERT_MEDIA(m) ASSERT_TRUE((m).made) << "ffmpeg (package ffmpeg) could not make the media"

// Puts the programmes into the section's list and double-clicks row `row`.
void activate(PlayingWindow& p, Section section, const std::vector<CatalogueEntry>& rows,
              int row = 0) {
    ProgrammeList& list = p.window->catalogue().programmeList(section);
    list.fill(rows);
    QTreeView* view = list.view();
    view->show();
    QCoreApplication::processEvents();
    const QRect r = view->visualRect(view->model()->index(row, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

// How far one libmpv core got with a link.
struct CoreOutcome {
    bool loaded = false;
    bool ended = false;
    MpvCore::EndReason reason = MpvCore::EndReason::Eof;
    double duration = 0;
};

CoreOutcome playOnCore(const QString& link, int timeoutMs) {
    MpvCore core(testPlayerOptions());
    CoreOutcome out;
    QObject::connect(&core, &MpvCore::fileLoaded, [&] { out.loaded = true; });
    QObject::connect(&core, &MpvCore::fileEnded, [&](MpvCore::EndReason r, int) {
        out.ended = true;
        out.reason = r;
    });
    core.load(link);
    waitUntil([&] { return out.ended || (out.loaded && core.timePos() > 0.5); }, timeoutMs);
    out.duration = core.duration();
    return out;
}

// An HLS playlist over http whose one segment is `segment`.
QByteArray hlsPlaylist(const QString& segment) {
    return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:5\n#EXT-X-MEDIA-SEQUENCE:0\n"
           "#EXTINF:4.0,\n" +
           segment.toUtf8() + "\n#EXT-X-ENDLIST\n";
}

TEST(StreamFaults, LocalProtocolsNamedInsideANetworkStreamAreNeverOpened) {
    Media local;  // on this machine only: never served
    ASSERT_MEDIA(local);
    Media served;
    ASSERT_MEDIA(served);
    const QString clip = local.path(QStringLiteral("clip.ts"));
    const struct {
        const char* name;
        QString segment;
        bool plays;
    } cases[] = {
        {"served.m3u8", QStringLiteral("clip.ts"), true},  // the site's own segment plays
        {"file.m3u8", QStringLiteral("file://") + clip, false},
        {"path.m3u8", QStringLiteral("file:") + clip, false},
        {"subfile.m3u8", QStringLiteral("subfile,,start,0,end,0,,:") + clip, false},
        {"concat.m3u8", QStringLiteral("concat:") + clip, false},
        {"cache.m3u8", QStringLiteral("cache:file://") + clip, false},
    };
    for (const auto& c : cases) served.write(QString::fromLatin1(c.name), hlsPlaylist(c.segment));
    DemoSite site(served.dir.path());
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CoreOutcome out =
            playOnCore(site.url(QLatin1Char('/') + QString::fromLatin1(c.name)), 20000);
        if (c.plays) {
            EXPECT_TRUE(out.loaded);
            EXPECT_FALSE(out.ended);
        } else {
            EXPECT_FALSE(out.loaded && out.duration > 0) << "the local file was played";
            EXPECT_TRUE(out.ended);
        }
    }
}

// The three engines as a programme list starts them, one window each.
struct Engine {
    const char* what;
    Section section;
    // Whether the window shows `name` playing, its clock past one second.
    std::function<bool(PlayingWindow&, const QString& name)> playing;
};

bool saw(const PlayingWindow& p, const QString& text) {
    return p.statusTexts.contains(text);
}

const Engine kEngines[] = {
    {"FLV player", Section::HdTv,
     [](PlayingWindow& p, const QString& name) {
         return saw(p, QStringLiteral("正在播放：") + name) &&
                p.state->flvPlayer.GetPlaySeconds() >= 1;
     }},
    {"media player", Section::StreamTv,
     [](PlayingWindow& p, const QString& name) {
         return saw(p, QStringLiteral(" 正在播放") + name) &&
                p.window->playback()
                        .mediaPlayer()
                        .controls()
                        ->get(QStringLiteral("currentPosition"))
                        .toDouble() >= 1;
     }},
    {"P2P player", Section::Films,
     [](PlayingWindow& p, const QString& name) {
         return std::any_of(p.statusTexts.cbegin(), p.statusTexts.cend(),
                            [&](const QString& t) {
                                return t.endsWith(QStringLiteral("%QUORVI正在播放：") + name);
                            }) &&
                p.state->qvodControl.Currentpos() >= 1;
     }},
};

struct EngineWindows {
    explicit EngineWindows(const QString& siteBase) {
        for (auto& w : windows) w = std::make_unique<PlayingWindow>(siteBase);
    }
    // Starts `link` as programme `name` in every engine's window at once and
    // expects each to play it.
    void expectPlaying(const QString& name, const QString& link, int timeoutMs = 30000) {
        for (size_t i = 0; i < std::size(kEngines); ++i) {
            windows[i]->statusTexts.clear();
            activate(*windows[i], kEngines[i].section, {{name, link}});
        }
        for (size_t i = 0; i < std::size(kEngines); ++i) {
            PlayingWindow& p = *windows[i];
            EXPECT_TRUE(waitUntil([&] { return kEngines[i].playing(p, name); }, timeoutMs))
                << kEngines[i].what << ": "
                << p.statusTexts.join(QStringLiteral(" | ")).toStdString();
        }
    }
    std::unique_ptr<PlayingWindow> windows[std::size(kEngines)];
};

// A link that answers with a playlist plays the playlist's first entry, the
// engine keeps telling what it does, and the next link plays as usual.
TEST(StreamFaults, PlaylistLinksPlayTheirFirstEntryOnEachEngine) {
    Media media;
    ASSERT_MEDIA(media);
    DemoSite site(media.dir.path());
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    const QByteArray clip = site.url(QStringLiteral("/clip.ts")).toUtf8();
    const QByteArray second = site.url(QStringLiteral("/film.mkv")).toUtf8();
    const struct {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"plain.m3u", clip + "\n" + second + "\n"},
        {"extended.m3u", "#EXTM3U\n#EXTINF:4,片一\n" + clip + "\n#EXTINF:4,片二\n" + second + "\n"},
        {"list.pls", "[playlist]\nFile1=" + clip + "\nTitle1=片一\nFile2=" + second +
                         "\nNumberOfEntries=2\nVersion=2\n"},
        {"master.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=200000\n" +
                            site.url(QStringLiteral("/media.m3u8")).toUtf8() + "\n"},
        // Windows Media playlists: XML, read only as far as the first reference.
        {"list.asx",
         "<ASX version=\"3.0\">\n<Title>x</Title>\n<Entry><Title>片一</Title>"
         "<Ref href=\"" +
             clip + "\"/></Entry>\n<Entry><Ref href=\"" + second + "\"/></Entry>\n</ASX>\n"},
        {"relative.asx",
         "\xef\xbb\xbf  <asx VERSION='3.0'><entry><ref HREF='clip.ts' /></entry>"
         "<entry><ref href='film.mkv'/></entry></asx>"},
    };
    media.write(QStringLiteral("media.m3u8"), hlsPlaylist(QStringLiteral("clip.ts")));
    for (const auto& c : cases) media.write(QString::fromLatin1(c.name), c.body);
    EngineWindows w(site.baseUrl());
    StallMeter meter;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("列表-") + QString::fromLatin1(c.name);
        w.expectPlaying(name, site.url(QLatin1Char('/') + QString::fromLatin1(c.name)));
        w.expectPlaying(name + QStringLiteral("-之后"), QString::fromUtf8(clip));
    }
    EXPECT_LT(meter.report(QStringLiteral("playlist links on three engines")), kStallBoundMs);
}

// An ASX playlist from the network gives only a network link as its first
// entry; anything else is no playlist the players take.
TEST(StreamFaults, AsxPlaylistsGiveOnlyANetworkLinkAsTheirFirstEntry) {
    const QUrl from(QStringLiteral("http://a.invalid/lists/x.asx"));
    const struct {
        const char* what;
        QByteArray head;
        QString entry;
    } cases[] = {
        {"relative, with an entity", "<asx><entry><ref href=\"v.flv?a=1&amp;b=2\"/></entry></asx>",
         QStringLiteral("http://a.invalid/lists/v.flv?a=1&b=2")},
        {"unquoted, after an entryref",
         "<ASX><ENTRYREF HREF=\"http://b.invalid/more.asx\"/>"
         "<Entry><REF HREF=mms://b.invalid/live></Entry></ASX>",
         QStringLiteral("mms://b.invalid/live")},
        {"a local file", "<asx><entry><ref href=\"file:///etc/passwd\"/></entry></asx>", {}},
        {"a root path resolved on the network",
         "<asx><entry><ref href='/etc/passwd'/></entry></asx>",
         QStringLiteral("http://a.invalid/etc/passwd")},
        {"another scheme", "<asx><entry><ref href=\"lavfi://testsrc\"/></entry></asx>", {}},
        {"no reference", "<asx><entry><title>x</title></entry></asx>", {}},
        {"another XML",
         "<?xml version=\"1.0\"?><asxml><ref href=\"http://b.invalid/v\"/></asxml>",
         {}},
        {"the reference beyond the read bound",
         "<asx>" + QByteArray(AsxPlaylist::kReadLimit, ' ') + "<ref href=\"http://b.invalid/v\"/>",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AsxPlaylist::firstEntry(c.head, from), c.entry);
    }
}

// A local path in a programme list is no link: the P2P player leaves it
// alone. The same file chosen through "打开本地文件" plays.
TEST(StreamFaults, P2pPlaysALocalPathOnlyFromTheLocalFileCommand) {
    Media media;
    ASSERT_MEDIA(media);
    const QString film = media.path(QStringLiteral("film.mkv"));
    PlayingWindow p;
    QvodControl& qvod = p.state->qvodControl;
    // The player decides when it is handed the link: one it takes says at
    // once that it is opening (1), one it leaves alone that it is stopped (0).
    const struct {
        QString link;
        bool opened;
    } links[] = {
        {stoppedServer() + QStringLiteral("/film.mkv"), true},
        {film, false},
        {QStringLiteral("file://") + film, false},
    };
    for (const auto& l : links) {
        SCOPED_TRACE(l.link.toStdString());
        activate(p, Section::Films, {{QStringLiteral("本地"), l.link}});
        ASSERT_TRUE(waitUntil([&] { return qvod.URL() == l.link; }, 10000))
            << "the link never reached the P2P player";
        EXPECT_EQ(qvod.PlayState() != 0, l.opened) << qvod.PlayState();
        if (!l.opened) {
            EXPECT_EQ(qvod.Duration(), 0);
        }
    }
    p.ts.dialogs->answerFile(film);
    p.window->playback().localFiles().OpenLocalFile();
    EXPECT_TRUE(waitUntil([&] { return qvod.PlayState() == 3 && qvod.Currentpos() >= 1; }, 20000));
    EXPECT_EQ(qvod.Duration(), 4);
}

// Matroska keeps the duration as a float of its own: a stream may claim any
// number there. Patches the first Duration element (id 0x4489, 8 bytes).
QByteArray withDuration(QByteArray mkv, double value) {
    const qsizetype at = mkv.indexOf(QByteArray("\x44\x89\x88", 3));
    if (at < 0) return {};
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    qToBigEndian(bits, mkv.data() + at + 3);
    return mkv;
}

// Durations no medium has reach the engines as numbers they can hold: no
// negative or wrapped-around time, whatever the stream claims.
TEST(StreamFaults, AbsurdDurationsAreClampedOnEachEngine) {
    Media media;
    ASSERT_MEDIA(media);
    const QByteArray mkv = media.read(QStringLiteral("film.mkv"));
    const struct {
        const char* name;
        double duration;  // in the file's time-code units (milliseconds)
    } cases[] = {
        {"huge.mkv", 1e300},
        {"beyond-int.mkv", 3e12},
        {"nan.mkv", std::nan("")},
        {"infinite.mkv", HUGE_VAL},
    };
    for (const auto& c : cases) {
        const QByteArray patched = withDuration(mkv, c.duration);
        ASSERT_FALSE(patched.isEmpty()) << "no Duration element in ffmpeg's Matroska file";
        media.write(QString::fromLatin1(c.name), patched);
    }
    DemoSite site(media.dir.path());
    ASSERT_TRUE(site.isRunning()) << site.error().toStdString();
    EngineWindows w(site.baseUrl());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("时长-") + QString::fromLatin1(c.name);
        w.expectPlaying(name, site.url(QLatin1Char('/') + QString::fromLatin1(c.name)));
        PlayingWindow& flv = *w.windows[0];
        PlayingWindow& p2p = *w.windows[2];
        EXPECT_GE(flv.state->flvPlayer.GetTotalSeconds(), 0);
        EXPECT_GE(p2p.state->qvodControl.Duration(), 0);
        EXPECT_GE(p2p.state->qvodControl.get_DownPercent(), 0);
        EXPECT_LE(p2p.state->qvodControl.get_DownPercent(), 100);
        for (const auto& win : w.windows)
            for (const QString& t : win->statusTexts)
                EXPECT_FALSE(t.contains(QLatin1String("-9223372036854775808")) ||
                             t.contains(QLatin1String("-2147483648")))
                    << t.toStdString();
    }
}

}  // namespace
