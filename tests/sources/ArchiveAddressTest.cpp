// A programme's address in a channel's archive, for every form lists and
// provider accounts use: one table of forms and the addresses they give.

#include <gtest/gtest.h>

#include "sources/ArchiveAddress.h"

using namespace quorvi;

namespace {

// 2026-03-01 12:00 to 13:00 UTC, asked at 14:00 UTC; local time is UTC+8.
constexpr qint64 kStart = 1772366400;
// kEnd is one hour after kStart, so every {duration} expands to 3600. The Flussonic rows' trailing
// -3600 and the provider rows' 60 (minutes) come from the same span.
constexpr qint64 kEnd = 1772370000;
// kNow is two hours after kStart, so {offset} reads 7200 and {offset:60} reads 120, while {lutc},
// ${timestamp} and {now} all give kNow itself.
constexpr qint64 kNow = 1772373600;

// One table row holds a label printed on failure, the catchup form, the channel's live link, the
// list's catchup-source template and the expected result.
struct Row {
    const char* what;
    CatchupForm form;
    const char* link;
    const char* source;
    // An empty source string is a real case too: Shift, Flussonic and Xc rows build their address
    // from the link alone.
    const char* address;  // nullptr: no address
};

// Every row shares the same programme times and zone, so the rows differ only in form, link and
// source.
ArchiveRequest request(const Row& row) {
    ArchiveRequest r;
    r.form = row.form;
    r.link = QString::fromUtf8(row.link);
    r.source = QString::fromUtf8(row.source);
    r.start = kStart;
    r.end = kEnd;
    r.now = kNow;
    // The fixed +8 hour zone turns the 12:00 UTC start into the 20:00 seen in the playseek and
    // provider-account rows. {Y}..{S} fields and {utc:...} formats stay in UTC.
    r.zone = QTimeZone(8 * 3600);
    return r;
}

}  // namespace

TEST(ArchiveAddressTest, EachFormGivesTheProgrammesAddress) {
    // Relative sources resolve against the live link's folder, Append concatenates onto the link
    // as written, and Shift adds its query with & or ? depending on whether the link already has
    // one.
    const Row rows[] = {
        {"default: timestamps", CatchupForm::Default, "http://h/live/1.ts",
         "http://h/arc/1.ts?from={utc}&to={utcend}&now={lutc}&d={duration}",
         "http://h/arc/1.ts?from=1772366400&to=1772370000&now=1772373600&d=3600"},
        {"default: the other spellings", CatchupForm::Default, "http://h/live/1.ts",
         "http://h/a?s=${start}&e=${end}&t=${timestamp}&n={now}&b={start}&o={offset}",
         "http://h/a?s=1772366400&e=1772370000&t=1772373600&n=1772373600&b=1772366400&o=7200"},
        {"default: divided durations and offsets", CatchupForm::Default, "http://h/live/1.ts",
         "http://h/a?min={duration:60}&ago={offset:60}", "http://h/a?min=60&ago=120"},
        {"default: the start's fields in UTC", CatchupForm::Default, "http://h/live/1.ts",
         "http://h/{Y}/{m}/{d}/{H}-{M}-{S}.ts", "http://h/2026/03/01/12-00-00.ts"},
        {"default: formatted times", CatchupForm::Default, "http://h/live/1.ts",
         "http://h/a?b={utc:YmdHMS}&e={utcend:Y-m-d H:M}&n={lutc:HM}",
         "http://h/a?b=20260301120000&e=2026-03-01 13:00&n=1400"},
        {"default: a relative source follows the live link", CatchupForm::Default,
         "http://h/live/ch1/index.m3u8", "arc.m3u8?s={utc}",
         "http://h/live/ch1/arc.m3u8?s=1772366400"},
        {"default: unknown placeholders stay as written", CatchupForm::Default, "http://h/l",
         "http://h/a?x={channel}&s={utc}", "http://h/a?x={channel}&s=1772366400"},
        {"default without a source", CatchupForm::Default, "http://h/l", "", nullptr},
        {"append: the Chinese playseek form in local time", CatchupForm::Append,
         "http://h/PLTV/88/224/3221225618/index.m3u8",
         "?playseek=${(b)yyyyMMddHHmmss}-${(e)yyyyMMddHHmmss}",
         "http://h/PLTV/88/224/3221225618/index.m3u8?playseek=20260301200000-20260301210000"},
        {"append: to a link with a query", CatchupForm::Append, "http://h/l.m3u8?token=a",
         "&start={utc}&end={utcend}", "http://h/l.m3u8?token=a&start=1772366400&end=1772370000"},
        {"shift", CatchupForm::Shift, "http://h/ch/index.m3u8", "",
         "http://h/ch/index.m3u8?utc=1772366400&lutc=1772373600"},
        {"shift: to a link with a query", CatchupForm::Shift, "http://h/ch/index.m3u8?k=1", "",
         "http://h/ch/index.m3u8?k=1&utc=1772366400&lutc=1772373600"},
        {"flussonic HLS", CatchupForm::Flussonic, "http://h:8080/ch1/index.m3u8?token=t", "",
         "http://h:8080/ch1/index-1772366400-3600.m3u8?token=t"},
        {"flussonic HLS, another playlist name", CatchupForm::Flussonic, "http://h/ch1/video.m3u8",
         "", "http://h/ch1/video-1772366400-3600.m3u8"},
        {"flussonic MPEG-TS", CatchupForm::Flussonic, "http://h/ch1/mpegts", "",
         "http://h/ch1/timeshift_abs-1772366400.ts"},
        {"flussonic: a link of another shape", CatchupForm::Flussonic, "http://h/ch1/live.ts", "",
         nullptr},
        {"provider account", CatchupForm::Xc, "http://h:8000/live/user/pass/1234.ts", "",
         "http://h:8000/timeshift/user/pass/60/2026-03-01:20-00/1234.ts"},
        {"provider account, short live form", CatchupForm::Xc, "http://h:8000/user/pass/77", "",
         "http://h:8000/timeshift/user/pass/60/2026-03-01:20-00/77.ts"},
        {"provider account: not an account's link", CatchupForm::Xc, "http://h/a/b.ts", "",
         nullptr},
        {"no archive", CatchupForm::None, "http://h/l", "http://h/a?s={utc}", nullptr},
    };
    for (const Row& row : rows) {
        // Each row is checked on its own, and its label is streamed into the failure message, so
        // one bad row does not hide the others.
        const std::optional<QString> got = archiveAddress(request(row));
        // A null expected address means no value must be returned, and the message shows what came
        // back instead. Otherwise a missing result prints as "(none)" so the mismatch reads
        // plainly.
        if (!row.address)
            EXPECT_FALSE(got.has_value())
                << row.what << ": " << got.value_or(QString()).toStdString();
        else
            EXPECT_EQ(got.value_or(QStringLiteral("(none)")).toStdString(), row.address)
                << row.what;
    }
}

// A zero-length programme, whose end equals its start, gets no address even under Shift, which
// would otherwise answer from the link alone as the table's shift row shows.
TEST(ArchiveAddressTest, AProgrammeWithoutLengthHasNoAddress) {
    Row row{"", CatchupForm::Shift, "http://h/ch/index.m3u8", "", nullptr};
    ArchiveRequest r = request(row);
    // Only the end changes here, so the missing address can come only from the programme having no
    // length.
    r.end = r.start;
    EXPECT_FALSE(archiveAddress(r).has_value());
}

// Form names are trimmed and read without regard to case. Several spellings map onto one form, and
// empty or unknown text gives None.
TEST(ArchiveAddressTest, FormsAreReadAsListsSpellThem) {
    const std::pair<const char*, CatchupForm> rows[] = {
        {"default", CatchupForm::Default},
        {"APPEND", CatchupForm::Append},
        {"shift", CatchupForm::Shift},
        {"timeshift", CatchupForm::Shift},
        {"flussonic", CatchupForm::Flussonic},
        {"fs", CatchupForm::Flussonic},
        {"flussonic-ts", CatchupForm::Flussonic},
        {"xc", CatchupForm::Xc},
        {" Xc ", CatchupForm::Xc},
        {"", CatchupForm::None},
        {"vod", CatchupForm::None},
    };
    for (const auto& [text, form] : rows)
        EXPECT_EQ(catchupFormOf(QString::fromUtf8(text)), form) << text;
}
