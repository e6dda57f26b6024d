// The programme guide below the window: a guide read into the guide file,
// whatever its compression and shape, and the programmes found again.

#include <gtest/gtest.h>
#include <lzma.h>
#include <zlib.h>

#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>

#include "guide/GuideImport.h"
#include "guide/GuideStore.h"
#include "guide/XmltvTime.h"

namespace quorvi::test {
namespace {

enum class Pack { Plain, Gzip, Xz };

QByteArray gzip(const QByteArray& in) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray out(int(deflateBound(&z, uLong(in.size()))) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return out;
}

QByteArray xz(const QByteArray& in) {
    QByteArray out(in.size() + 1024, '\0');
    size_t written = 0;
    EXPECT_EQ(lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr,
                                      reinterpret_cast<const uint8_t*>(in.constData()),
                                      size_t(in.size()), reinterpret_cast<uint8_t*>(out.data()),
                                      &written, size_t(out.size())),
              LZMA_OK);
    out.resize(qsizetype(written));
    return out;
}

// Writes `head`, `count` bytes of `fill` and `tail` as xz, a piece at a
// time (the text is never held whole).
void writeXz(const QString& path, const QByteArray& head, char fill, qint64 count,
             const QByteArray& tail) {
    lzma_stream s = LZMA_STREAM_INIT;
    ASSERT_EQ(lzma_easy_encoder(&s, 0, LZMA_CHECK_CRC32), LZMA_OK);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray out(1 << 20, '\0');
    const auto feed = [&](const QByteArray& in, lzma_action action) {
        s.next_in = reinterpret_cast<const uint8_t*>(in.constData());
        s.avail_in = size_t(in.size());
        lzma_ret rc = LZMA_OK;
        do {
            s.next_out = reinterpret_cast<uint8_t*>(out.data());
            s.avail_out = size_t(out.size());
            rc = lzma_code(&s, action);
            file.write(out.constData(), out.size() - qsizetype(s.avail_out));
        } while (rc == LZMA_OK && (s.avail_in > 0 || (action == LZMA_FINISH)));
        EXPECT_EQ(rc, action == LZMA_FINISH ? LZMA_STREAM_END : LZMA_OK);
    };
    feed(head, LZMA_RUN);
    const QByteArray piece(1 << 20, fill);
    for (qint64 left = count; left > 0; left -= piece.size())
        feed(piece.left(qsizetype(std::min<qint64>(left, piece.size()))), LZMA_RUN);
    feed(tail, LZMA_RUN);
    feed({}, LZMA_FINISH);
    lzma_end(&s);
}

// The process's peak resident size in bytes, made the current size first
// when `reset` (a loose check that a step stays in bounded memory).
qint64 peakResident(bool reset = false) {
    if (reset) {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QByteArray key = reset ? "VmRSS:" : "VmHWM:";
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// "HH:mm" of a UTC time on 2026-12-13, or the full date when another day.
QString at(qint64 secs) {
    const QDateTime t = QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc());
    return t.date() == QDate(2026, 12, 13) ? t.toString(QStringLiteral("HH:mm"))
                                           : t.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

qint64 utc(int h, int m) {
    return QDateTime(QDate(2026, 12, 13), QTime(h, m), QTimeZone::utc()).toSecsSinceEpoch();
}

// The user's list: one channel with a tvg-id, one known by name only.
Channel listed(const char* name, const char* tvgId) {
    Channel c;
    c.name = QString::fromUtf8(name);
    c.tvgId = QString::fromUtf8(tvgId);
    return c;
}
const std::vector<Channel> kChannels = {listed("CCTV-1 综合", "cctv1.cn"),
                                        listed("湖南卫视 HD", "")};
const QString kById = QStringLiteral("id:cctv1.cn");
const QString kByName = QStringLiteral("name:湖南卫视hd");

QByteArray guide(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
           "<tv generator-info-name=\"test\">\n"
           "<channel id=\"cctv1.cn\"><display-name>CCTV1</display-name></channel>\n"
           "<channel id=\"hn\"><display-name lang=\"zh\">湖南卫视HD</display-name></channel>\n"
           "<channel id=\"other\"><display-name>Other</display-name></channel>\n" +
           body + "</tv>\n";
}

QByteArray programme(const char* channel, const char* start, const char* stop, const char* title) {
    QByteArray p = QByteArray("<programme channel=\"") + channel + "\" start=\"" + start + '"';
    if (stop) p += QByteArray(" stop=\"") + stop + '"';
    return p + "><title lang=\"en\">" + title + "</title></programme>\n";
}

struct ImportCase {
    const char* name;
    QByteArray body;  // between the channels and </tv>; `cut` bytes off the end of the file
    Pack pack = Pack::Plain;
    double shiftHours = 0;
    qint64 maxBytes = kMaxGuideBytes;
    int cut = 0;
    QStringList expected;  // "key start-stop title", by key then start
    int skipped = 0;
    bool complete = true;
    const char* problem = "";
};

QStringList storedRows(GuideStore& store) {
    QStringList rows;
    for (const QString& key : {kById, kByName})
        for (const Programme& p : store.programmes(key, 0, utc(0, 0) + 7 * 86400))
            rows << QStringLiteral("%1 %2-%3 %4%5")
                        .arg(key, at(p.start), at(p.stop), p.title,
                             p.endUnknown ? QStringLiteral(" (end unknown)") : QString());
    return rows;
}

const QByteArray kTwoProgrammes =
    programme("cctv1.cn", "20261213200000 +0800", "20261213210000 +0800", "新闻联播") +
    programme("hn", "20261213070000 -0500", "20261213080000 -0500", "Evening");

const ImportCase kCases[] = {
    {"offsets positive negative and none",
     kTwoProgrammes + programme("cctv1.cn", "20261213130000", "20261213140000", "UTC"),
     Pack::Plain,
     0,
     kMaxGuideBytes,
     0,
     {"id:cctv1.cn 12:00-13:00 新闻联播", "id:cctv1.cn 13:00-14:00 UTC",
      "name:湖南卫视hd 12:00-13:00 Evening"}},
    {"list shift in hours",
     kTwoProgrammes,
     Pack::Plain,
     -1.5,
     kMaxGuideBytes,
     0,
     {"id:cctv1.cn 10:30-11:30 新闻联播", "name:湖南卫视hd 10:30-11:30 Evening"}},
    {"gzip",
     kTwoProgrammes,
     Pack::Gzip,
     0,
     kMaxGuideBytes,
     0,
     {"id:cctv1.cn 12:00-13:00 新闻联播", "name:湖南卫视hd 12:00-13:00 Evening"}},
    {"xz",
     kTwoProgrammes,
     Pack::Xz,
     0,
     kMaxGuideBytes,
     0,
     {"id:cctv1.cn 12:00-13:00 新闻联播", "name:湖南卫视hd 12:00-13:00 Evening"}},
    // The user's day ends at 16:00 UTC (UTC+8): D ends with it, X six hours on.
    {"missing stop ends at the next start, the last one with its day or after six hours",
     programme("cctv1.cn", "20261213120000 +0000", nullptr, "A") +
         programme("hn", "20261213020000 +0000", nullptr, "X") +
         programme("cctv1.cn", "20261213123000 +0000", nullptr, "B") +
         programme("cctv1.cn", "20261213130000 +0000", "20261213133000 +0000", "C") +
         programme("cctv1.cn", "20261213140000 +0000", nullptr, "D"),
     Pack::Plain,
     0,
     kMaxGuideBytes,
     0,
     {"id:cctv1.cn 12:00-12:30 A", "id:cctv1.cn 12:30-13:00 B", "id:cctv1.cn 13:00-13:30 C",
      "id:cctv1.cn 14:00-16:00 D (end unknown)", "name:湖南卫视hd 02:00-08:00 X (end unknown)"},
     0},
    {"impossible times, duplicates and unknown channels skipped",
     programme("cctv1.cn", "20261313120000 +0000", "20261313130000 +0000", "month 13") +
         programme("cctv1.cn", "20261213250000 +0000", "20261213260000 +0000", "hour 25") +
         programme("cctv1.cn", "20261213130000 +0000", "20261213120000 +0000", "backwards") +
         programme("cctv1.cn", "20261213120000 +9900", "20261213130000 +9900", "offset") +
         programme("cctv1.cn", "yesterday", "today", "words") +
         programme("cctv1.cn", "20261213120000 +0000", "20261213130000 +0000", "first") +
         programme("cctv1.cn", "20261213120000 +0000", "20261213130000 +0000", "again") +
         programme("other", "20261213120000 +0000", "20261213130000 +0000", "unknown") +
         programme("nowhere", "20261213120000 +0000", "20261213130000 +0000", "unlisted"),
     Pack::Plain,
     0,
     kMaxGuideBytes,
     0,
     {"id:cctv1.cn 12:00-13:00 first"},
     6},
    {"broken tail keeps what was read",
     kTwoProgrammes + programme("cctv1.cn", "20261213140000 +0000", "20261213150000 +0000", "cut"),
     Pack::Plain,
     0,
     kMaxGuideBytes,
     40,
     {"id:cctv1.cn 12:00-13:00 新闻联播", "name:湖南卫视hd 12:00-13:00 Evening"},
     0,
     false,
     "不完整"},
    {"broken compressed tail",
     kTwoProgrammes + programme("cctv1.cn", "20261213140000 +0000", "20261213150000 +0000", "cut"),
     Pack::Gzip,
     0,
     kMaxGuideBytes,
     30,
     {},
     0,
     false,
     "不完整"},
    {"decompressing past the limit is refused",
     kTwoProgrammes.repeated(50),
     Pack::Xz,
     0,
     2000,
     0,
     {},
     0,
     false,
     "超过"},
};

class GuideImport : public ::testing::TestWithParam<ImportCase> {
  protected:
    QTemporaryDir dir;
    std::vector<Channel> channels = kChannels;   // the user's lists
    QString fileName = QStringLiteral("guide");  // the guide's file, its source
    int rank = 0;                                // its place among the list's guides
    qint64 now = 0;                              // the clock of the import; 0: nothing pruned
    QString db() const { return dir.filePath(QStringLiteral("guide.db")); }

    GuideImportResult importBytes(const QByteArray& bytes, double shift = 0,
                                  qint64 maxBytes = kMaxGuideBytes) {
        QFile file(dir.filePath(fileName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        return importFile(file.fileName(), shift, maxBytes);
    }

    GuideImportResult importFile(const QString& path, double shift = 0,
                                 qint64 maxBytes = kMaxGuideBytes) {
        GuideImportRequest request;
        request.source = path;
        request.channels = channels;
        request.shiftHours = shift;
        request.maxBytes = maxBytes;
        request.databasePath = db();
        request.localZone = QTimeZone(8 * 3600);  // the user's day ends at 16:00 UTC
        request.rank = rank;
        request.now = now;
        QFuture<GuideImportResult> done = importGuideInBackground(request);
        done.waitForFinished();
        return done.result();
    }
};

TEST_P(GuideImport, Shapes) {
    const ImportCase& c = GetParam();
    QByteArray bytes = guide(c.body);
    if (c.pack == Pack::Gzip) bytes = gzip(bytes);
    if (c.pack == Pack::Xz) bytes = xz(bytes);
    bytes.chop(c.cut);
    const GuideImportResult r = importBytes(bytes, c.shiftHours, c.maxBytes);

    GuideStore store(db());
    ASSERT_TRUE(store.isOpen());
    const QStringList rows = storedRows(store);
    if (c.pack == Pack::Gzip && c.cut > 0) {
        // Where inflating stops depends on the cut: the programmes before it stay.
        EXPECT_FALSE(rows.isEmpty());
        EXPECT_TRUE(c.expected.isEmpty() || rows == c.expected);
    } else {
        EXPECT_EQ(rows, c.expected);
        EXPECT_EQ(r.stored, c.expected.size());
        EXPECT_EQ(r.skipped, c.skipped);
    }
    EXPECT_EQ(r.complete, c.complete);
    EXPECT_TRUE(r.problem.contains(QString::fromUtf8(c.problem))) << r.problem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, GuideImport, ::testing::ValuesIn(kCases), [](const auto& info) {
    QString name = QString::fromLatin1(info.param.name);
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
    return name.toStdString();
});

// A refresh replaces the programmes of the guide read before; a programme
// given twice in one guide is kept once.
TEST_F(GuideImport, RefreshReplacesEarlierImport) {
    ASSERT_EQ(importBytes(guide(kTwoProgrammes)).stored, 2);
    QByteArray changed = kTwoProgrammes;
    changed.replace("新闻联播", "晚间新闻");
    const GuideImportResult again = importBytes(guide(changed));
    EXPECT_EQ(again.stored, 2);
    EXPECT_EQ(again.skipped, 0);
    GuideStore store(db());
    EXPECT_EQ(storedRows(store), QStringList({"id:cctv1.cn 12:00-13:00 晚间新闻",
                                              "name:湖南卫视hd 12:00-13:00 Evening"}));
}

// Programmes of an earlier guide that overlap the new guide's give way,
// however long they are; those that only touch it stay.
TEST_F(GuideImport, EarlierProgrammesOverlappingANewOneGiveWay) {
    ASSERT_TRUE(
        importBytes(
            guide(programme("cctv1.cn", "20261212230000 +0000", "20261213110000 +0000", "Night") +
                  programme("cctv1.cn", "20261213110000 +0000", "20261213120000 +0000", "Noon") +
                  programme("cctv1.cn", "20261213140000 +0000", "20261213150000 +0000", "Late")))
            .complete);
    ASSERT_TRUE(
        importBytes(
            guide(programme("cctv1.cn", "20261213100000 +0000", "20261213103000 +0000", "Ten") +
                  programme("cctv1.cn", "20261213123000 +0000", "20261213140000 +0000", "Two")))
            .complete);
    GuideStore store(db());
    // Night (twelve hours before Ten) goes; Noon and Late touch the new ones.
    EXPECT_EQ(storedRows(store),
              QStringList({"id:cctv1.cn 10:00-10:30 Ten", "id:cctv1.cn 11:00-12:00 Noon",
                           "id:cctv1.cn 12:30-14:00 Two", "id:cctv1.cn 14:00-15:00 Late"}));
}

// Where two guides of a list give a channel programmes at the same time,
// the one named first keeps its own whichever is read last; the second
// fills the times the first leaves empty.
TEST_F(GuideImport, TheFirstGuideWinsWhereTwoOverlap) {
    const QByteArray first =
        programme("cctv1.cn", "20261213120000 +0000", "20261213130000 +0000", "A1") +
        programme("cctv1.cn", "20261213140000 +0000", "20261213150000 +0000", "A2");
    const QByteArray second =
        programme("cctv1.cn", "20261213123000 +0000", "20261213133000 +0000", "B1") +
        programme("cctv1.cn", "20261213133000 +0000", "20261213140000 +0000", "B2") +
        programme("cctv1.cn", "20261213140000 +0000", "20261213150000 +0000", "B3") +
        programme("hn", "20261213120000 +0000", "20261213130000 +0000", "Only B");
    const QStringList expected = {"id:cctv1.cn 12:00-13:00 A1", "id:cctv1.cn 13:30-14:00 B2",
                                  "id:cctv1.cn 14:00-15:00 A2",
                                  "name:湖南卫视hd 12:00-13:00 Only B"};
    const auto read = [&](const char* name, int place, const QByteArray& body) {
        fileName = QString::fromLatin1(name);
        rank = place;
        return importBytes(guide(body));
    };
    // The second guide read first gives way to the first one.
    ASSERT_EQ(read("second.xml", 1, second).stored, 4);
    ASSERT_EQ(read("first.xml", 0, first).stored, 2);
    {
        GuideStore store(db());
        EXPECT_EQ(storedRows(store), expected);
    }
    // Read again after it, the second keeps out of the first one's times.
    const GuideImportResult again = read("second.xml", 1, second);
    EXPECT_EQ(again.stored, 2);
    EXPECT_EQ(again.skipped, 2);
    GuideStore store(db());
    EXPECT_EQ(storedRows(store), expected);
}

// After a guide is read again, its earlier programmes that ended more than
// a day ago (their channel's archive days for a channel with an archive)
// are removed; what the import itself brought stays, however old. A file
// mostly free after it is compacted, and still searched.
TEST_F(GuideImport, PruningKeepsWhatTheImportBroughtAndTheArchiveWindow) {
    auto archive = std::make_shared<ChannelExtras>();
    archive->catchup = QStringLiteral("default");
    archive->catchupDays = QStringLiteral("7");
    channels[1].extras = archive;
    // Many old programmes with long descriptions, to leave the file mostly free.
    QByteArray old;
    const QByteArray filler(1500, 'x');
    for (int i = 0; i < 2000; ++i) {
        const QDateTime start =
            QDateTime(QDate(2026, 12, 1), QTime(0, 0), QTimeZone::utc()).addSecs(i * 60);
        old += "<programme channel=\"cctv1.cn\" start=\"" +
               start.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "\" stop=\"" +
               start.addSecs(60).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
               "\"><title>Filler</title><desc>" + filler + "</desc></programme>\n";
    }
    ASSERT_EQ(
        importBytes(
            guide(old +
                  programme("cctv1.cn", "20261213120000 +0000", "20261213130000 +0000", "Old") +
                  programme("cctv1.cn", "20261216000000 +0000", "20261216010000 +0000", "Recent") +
                  programme("hn", "20261213120000 +0000", "20261213130000 +0000", "Archived")))
            .stored,
        2003);
    const auto pages = [&] {
        QSqlDatabase check =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pages"));
        check.setDatabaseName(db());
        qint64 n = -1;
        if (check.open()) {
            QSqlQuery q(check);
            if (q.exec(QStringLiteral("PRAGMA page_count")) && q.next())
                n = q.value(0).toLongLong();
        }
        check = {};
        QSqlDatabase::removeDatabase(QStringLiteral("pages"));
        return n;
    };
    const qint64 before = pages();
    ASSERT_GT(before, 1000);

    now = utc(12, 0) + 3 * 86400;  // 2026-12-16 12:00
    const GuideImportResult r = importBytes(
        guide(programme("cctv1.cn", "20261212100000 +0000", "20261212110000 +0000", "Older file") +
              programme("cctv1.cn", "20261216120000 +0000", "20261216130000 +0000", "Now")));
    ASSERT_EQ(r.stored, 2);
    GuideStore store(db());
    EXPECT_EQ(storedRows(store),
              QStringList({"id:cctv1.cn 2026-12-12 10:00-2026-12-12 11:00 Older file",
                           "id:cctv1.cn 2026-12-16 00:00-2026-12-16 01:00 Recent",
                           "id:cctv1.cn 2026-12-16 12:00-2026-12-16 13:00 Now",
                           "name:湖南卫视hd 12:00-13:00 Archived"}));
    EXPECT_LT(pages(), before / 2);
    EXPECT_TRUE(store.searchIndexFilled());
    ASSERT_EQ(store.search(QStringLiteral("archived"), now).size(), 1u);
    EXPECT_TRUE(store.search(QStringLiteral("filler"), now).empty());
}

// Programmes found by words of their titles and descriptions in a generated
// guide: a two-character Chinese word inside a longer title, Latin words in
// any case, every word typed; on air and coming first (soonest first), then
// past ones (latest first). Nothing typed is read as query syntax.
TEST_F(GuideImport, SearchFindsWordsOfTitlesAndDescriptions) {
    const char* titles[] = {"晚间新闻联播", "体育世界", "Champions League Final", "天气预报"};
    QByteArray body;
    for (int i = 0; i < 48; ++i) {
        const QDateTime start =
            QDateTime(QDate(2026, 12, 13), QTime(0, 0), QTimeZone::utc()).addSecs(i * 1800);
        const QByteArray title = titles[i % 4];
        body += "<programme channel=\"" + QByteArray(i % 8 < 4 ? "cctv1.cn" : "hn") +
                "\" start=\"" + start.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
                "\" stop=\"" +
                start.addSecs(1800).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
                "\"><title>" + title + "</title><desc>第" + QByteArray::number(i) +
                "期，主持人李明。</desc></programme>\n";
    }
    ASSERT_EQ(importBytes(guide(body)).stored, 48);
    GuideStore store(db());
    const qint64 when = utc(12, 10);
    const auto found = [&](const char* typed) {
        QStringList out;
        for (const Programme& p : store.search(QString::fromUtf8(typed), when))
            out << at(p.start) + u' ' + p.title;
        return out;
    };
    // 晚间新闻联播 every two hours from 00:00: 12:00 is on air at 12:10.
    const QStringList news = {"12:00 晚间新闻联播", "14:00 晚间新闻联播", "16:00 晚间新闻联播",
                              "18:00 晚间新闻联播", "20:00 晚间新闻联播", "22:00 晚间新闻联播",
                              "10:00 晚间新闻联播", "08:00 晚间新闻联播", "06:00 晚间新闻联播",
                              "04:00 晚间新闻联播", "02:00 晚间新闻联播", "00:00 晚间新闻联播"};
    EXPECT_EQ(found("新闻"), news);
    EXPECT_EQ(found("  联播   晚间 "), news);
    EXPECT_EQ(found("闻联"), news);
    EXPECT_TRUE(found("新联").isEmpty());  // not side by side
    EXPECT_EQ(found("LEAGUE final").size(), 12);
    EXPECT_EQ(found("第7期"), QStringList{"03:30 天气预报"});
    EXPECT_EQ(found("李明").size(), 48);
    EXPECT_EQ(store.search(QStringLiteral("李明"), when, 5).size(), 5u);
    for (const char* odd : {"\"", "体育\" OR \"", "NOT", "*", "a:b", "(", "   "})
        EXPECT_NO_FATAL_FAILURE(found(odd)) << odd;
    EXPECT_EQ(found("体育\" OR \"天气").size(), 0);
    EXPECT_TRUE(found("").isEmpty());
}

// Guide ids match list tvg-ids whatever their case: the programmes are
// stored under the id as the list wrote it and found by any spelling; a
// list spelling it otherwise later replaces them rather than adding a copy.
TEST_F(GuideImport, IdsMatchIgnoringCase) {
    channels = {listed("CCTV-1", "CCTV1.CN"), listed("另一个", "Cctv1.Cn")};
    QByteArray first = kTwoProgrammes;
    first.replace("channel=\"cctv1.cn\"", "channel=\"cCtV1.cN\"");
    const GuideImportResult r = importBytes(guide(first));
    EXPECT_EQ(r.stored, 1);
    EXPECT_EQ(r.skipped, 0);
    {
        GuideStore store(db());
        for (const char* key : {"id:CCTV1.CN", "id:cctv1.cn", "id:Cctv1.Cn"}) {
            const auto found = store.programmes(QString::fromLatin1(key), utc(0, 0), utc(23, 0));
            ASSERT_EQ(found.size(), 1u) << key;
            EXPECT_EQ(found[0].title, QStringLiteral("新闻联播"));
            EXPECT_EQ(store.nowNext(QString::fromLatin1(key), utc(12, 30)).now, found[0]) << key;
        }
    }
    channels = {listed("CCTV-1", "cctv1.cn")};
    QByteArray changed = kTwoProgrammes;
    changed.replace("新闻联播", "晚间新闻");
    ASSERT_EQ(importBytes(guide(changed)).stored, 1);
    GuideStore store(db());
    const auto found = store.programmes(QStringLiteral("id:CCTV1.cn"), utc(0, 0), utc(23, 0));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].title, QStringLiteral("晚间新闻"));
}

// A list channel without a tvg-id, or with one no channel of the guide has,
// matches a guide channel by any display name, normalised and without the
// picture-quality words; one whose id the guide has matches by id only.
TEST_F(GuideImport, ChannelsMatchByDisplayNameWhenNoIdMatches) {
    Channel byTvgName = listed("湖南", "");
    byTvgName.tvgName = QStringLiteral("湖南卫视 高清");
    channels = {listed("ＣＣＴＶ１ FHD", "cctv1.missing"), listed("Other 4K", ""), byTvgName,
                listed("Other", "cctv1.cn")};
    const QByteArray body =
        kTwoProgrammes + programme("other", "20261213120000", "20261213130000", "其他");
    ASSERT_TRUE(importBytes(guide(body)).complete);
    GuideStore store(db());
    const auto titles = [&](const char* key) {
        QStringList out;
        for (const Programme& p : store.programmes(QString::fromUtf8(key), utc(0, 0), utc(23, 0)))
            out << p.title;
        return out;
    };
    EXPECT_EQ(titles("id:cctv1.missing"), QStringList{QStringLiteral("新闻联播")});
    EXPECT_EQ(titles("name:other4k"), QStringList{QStringLiteral("其他")});
    EXPECT_EQ(titles("name:湖南卫视高清"), QStringList{QStringLiteral("Evening")});
    EXPECT_EQ(titles("id:cctv1.cn"), QStringList{QStringLiteral("新闻联播")});
    // Every channel's names are kept, for choosing one by name.
    const std::vector<GuideChannelName> names = store.channelNames();
    EXPECT_EQ(names, (std::vector<GuideChannelName>{{"cctv1.cn", "CCTV1"},
                                                    {"hn", QStringLiteral("湖南卫视HD")},
                                                    {"other", "Other"}}));
}

// Now and next at a clock the test sets: a programme ends at its stop
// second, a gap has no current programme.
TEST_F(GuideImport, NowAndNextAtBoundaries) {
    ASSERT_TRUE(
        importBytes(
            guide(programme("cctv1.cn", "20261213120000 +0000", "20261213130000 +0000", "A") +
                  programme("cctv1.cn", "20261213130000 +0000", "20261213140000 +0000", "B") +
                  programme("cctv1.cn", "20261213150000 +0000", "20261213160000 +0000", "C")))
            .complete);
    GuideStore store(db());
    struct Case {
        qint64 clock;
        const char* now;
        const char* next;
    };
    for (const Case& c :
         {Case{utc(11, 0), "", "A"}, Case{utc(12, 0), "A", "B"}, Case{utc(13, 0) - 1, "A", "B"},
          Case{utc(13, 0), "B", "C"}, Case{utc(14, 30), "", "C"}, Case{utc(16, 0), "", ""}}) {
        const NowNext n = store.nowNext(kById, c.clock);
        EXPECT_EQ(n.now ? n.now->title : QString(), QString::fromLatin1(c.now))
            << at(c.clock).toStdString();
        EXPECT_EQ(n.next ? n.next->title : QString(), QString::fromLatin1(c.next))
            << at(c.clock).toStdString();
    }
    EXPECT_EQ(store.programmes(kById, utc(12, 30), utc(15, 0)).size(), 2u);
}

// The window opens the guide while an import is writing it: the opener does
// not wait for the import, and the guide is kept (an open that met the
// writer's lock used to take the file for a broken one and remove it).
TEST_F(GuideImport, OpeningDuringAnImportKeepsTheGuide) {
    ASSERT_EQ(importBytes(guide(kTwoProgrammes)).stored, 2);
    GuideStore writer(db());
    ASSERT_GT(writer.beginImport(QStringLiteral("second")), 0);
    ASSERT_EQ(writer.add({kById, utc(20, 0), utc(21, 0), QStringLiteral("夜间新闻"), {}}),
              GuideStore::Added::Stored);  // its transaction is open
    QElapsedTimer opening;
    opening.start();
    {
        GuideStore reader(db());
        ASSERT_TRUE(reader.isOpen());
        EXPECT_LT(opening.elapsed(), 1000);  // not a wait for the writer's lock
        const NowNext n = reader.nowNext(kById, utc(12, 30));
        ASSERT_TRUE(n.now);
        EXPECT_EQ(n.now->title, QStringLiteral("新闻联播"));
    }
    ASSERT_TRUE(writer.finishImport(true));
    GuideStore after(db());
    EXPECT_EQ(after.programmes(kById, utc(0, 0), utc(23, 0)).size(), 2u);
}

// A guide file written before programmes could have an unknown end keeps
// its programmes and gains the mark in place.
TEST_F(GuideImport, AnEarlierFileIsUpgradedInPlace) {
    const QString name = QStringLiteral("earlier-guide");
    {
        QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        old.setDatabaseName(db());
        ASSERT_TRUE(old.open());
        QSqlQuery q(old);
        for (const char* sql :
             {"PRAGMA journal_mode=WAL",
              "CREATE TABLE imports (id INTEGER PRIMARY KEY, source TEXT NOT NULL,"
              " started INTEGER NOT NULL, complete INTEGER NOT NULL DEFAULT 0)",
              "CREATE TABLE programmes (channel TEXT NOT NULL, start INTEGER NOT NULL,"
              " stop INTEGER NOT NULL, title TEXT NOT NULL, description TEXT NOT NULL,"
              " import INTEGER NOT NULL, PRIMARY KEY (channel, start))",
              "INSERT INTO imports (id, source, started, complete) VALUES (1, 'old', 0, 1)",
              "PRAGMA user_version=1"})
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
        ASSERT_TRUE(
            q.exec(QStringLiteral("INSERT INTO programmes VALUES ('%1', %2, %3, '旧节目', '', 1)")
                       .arg(kById)
                       .arg(utc(12, 0))
                       .arg(utc(13, 0))));
        old.close();
    }
    QSqlDatabase::removeDatabase(name);

    {
        GuideStore store(db());
        ASSERT_TRUE(store.isOpen());
        EXPECT_EQ(storedRows(store), QStringList({"id:cctv1.cn 12:00-13:00 旧节目"}));
        ASSERT_GT(store.beginImport(QStringLiteral("new")), 0);
        Programme open{kById, utc(13, 0), utc(16, 0), QStringLiteral("新节目"), {}, true};
        ASSERT_EQ(store.add(open), GuideStore::Added::Stored);
        ASSERT_TRUE(store.finishImport(true));
    }
    GuideStore again(db());
    EXPECT_EQ(storedRows(again), QStringList({"id:cctv1.cn 12:00-13:00 旧节目",
                                              "id:cctv1.cn 13:00-16:00 新节目 (end unknown)"}));
    // The programmes from before the search are indexed by the next import.
    EXPECT_FALSE(again.searchIndexFilled());
    EXPECT_TRUE(again.search(QStringLiteral("旧节目"), utc(12, 0)).empty());
    ASSERT_TRUE(again.fillSearchIndex());
    EXPECT_TRUE(again.searchIndexFilled());
    EXPECT_EQ(again.search(QStringLiteral("节目"), utc(12, 0)).size(), 2u);
    {
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        check.setDatabaseName(db());
        ASSERT_TRUE(check.open());
        QSqlQuery q(check);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), GuideStore::kSchemaVersion);
    }
    QSqlDatabase::removeDatabase(name);
}

// A title of 200 MB (a few hundred kilobytes of xz) is cut where the guide
// is read: the programme is kept with its title's start, the guide is read
// on, and memory stays bounded.
TEST_F(GuideImport, AHugeTitleIsCutBeforeItIsHeld) {
    const QString path = dir.filePath(QStringLiteral("huge.xml.xz"));
    QByteArray head = guide({});
    head.chop(int(qstrlen("</tv>\n")));
    head +=
        "<programme channel=\"cctv1.cn\" start=\"20261213120000\" stop=\"20261213130000\">"
        "<title>";
    writeXz(path, head, 'a', 200LL * 1024 * 1024,
            "</title><desc>短</desc></programme>\n" +
                programme("cctv1.cn", "20261213130000", "20261213140000", "next") + "</tv>\n");
    const qint64 before = peakResident(true);
    ASSERT_GT(before, 0) << "/proc/self/status";
    const GuideImportResult r = importFile(path);
    const qint64 growth = peakResident() - before;
    EXPECT_TRUE(r.complete) << r.problem.toStdString();
    EXPECT_EQ(r.stored, 2);
    EXPECT_LT(growth, 100LL * 1024 * 1024);
    GuideStore store(db());
    const std::vector<Programme> kept = store.programmes(kById, utc(0, 0), utc(23, 0));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].title, QString(1024, u'a'));
    EXPECT_EQ(kept[0].description, QStringLiteral("短"));
    EXPECT_EQ(kept[1].title, QStringLiteral("next"));
}

// A guide declaring entities (a "billion laughs" text expanding a few lines
// into gigabytes) is refused before any of it is expanded.
TEST_F(GuideImport, EntitiesAreRefused) {
    QByteArray entities = "<!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        QByteArray value;
        for (int j = 0; j < 10; ++j)
            value += "&lol" + (i > 1 ? QByteArray::number(i - 1) : QByteArray()) + ';';
        entities += "<!ENTITY lol" + QByteArray::number(i) + " \"" + value + "\">\n";
    }
    QByteArray bytes = guide(programme("cctv1.cn", "20261213120000", "20261213130000", "&lol9;"));
    bytes.replace("<!DOCTYPE tv SYSTEM \"xmltv.dtd\">", "<!DOCTYPE tv [\n" + entities + "]>");
    const qint64 before = peakResident(true);
    const GuideImportResult r = importBytes(bytes);
    EXPECT_LT(peakResident() - before, 100LL * 1024 * 1024);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.stored, 0);
    EXPECT_TRUE(r.problem.contains(QStringLiteral("实体"))) << r.problem.toStdString();
    GuideStore store(db());
    EXPECT_TRUE(store.programmes(kById, utc(0, 0), utc(23, 0)).empty());
}

// A file that is not a guide database is started afresh.
TEST_F(GuideImport, AFileThatIsNoDatabaseIsStartedAfresh) {
    QFile file(db());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8192, 'x'));
    file.close();
    GuideStore store(db());
    EXPECT_TRUE(store.isOpen());
    ASSERT_GT(store.beginImport(QStringLiteral("fresh")), 0);
    EXPECT_EQ(store.add({kById, utc(12, 0), utc(13, 0), QStringLiteral("A"), {}}),
              GuideStore::Added::Stored);
    EXPECT_TRUE(store.finishImport(true));
}

}  // namespace
}  // namespace quorvi::test
