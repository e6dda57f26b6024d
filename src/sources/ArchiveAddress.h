#pragma once
#include <QString>
#include <QStringView>
#include <QTimeZone>
#include <optional>

#include "sources/Channel.h"

namespace quorvi {

// How a channel's archive is reached, as lists and provider accounts say it.
enum class CatchupForm {
    None,
    Default,    // catchup-source is the whole address
    Append,     // catchup-source is added to the channel's link
    Shift,      // the link with utc=START&lutc=NOW
    Flussonic,  // .../index-START-DURATION.m3u8 or .../timeshift_abs-START.ts
    Xc,         // a provider account's /timeshift/U/P/MINUTES/YYYY-MM-DD:HH-MM/ID.ts
};

// The form a `catchup` / `catchup-type` value names (case ignored); None for
// an empty or unknown one.
CatchupForm catchupFormOf(QStringView type);
// The form a channel's entry gives: its catchup-type, else its catchup.
CatchupForm catchupFormOf(const ChannelExtras& extras);
// Days of archive a channel's entry gives (catchup-days, timeshift, tvg-rec;
// at most 31); 0 without an archive, 1 when it has one but not how long.
int archiveDaysOf(const Channel& channel);

// One programme to fetch from a channel's archive. Times are seconds since
// the epoch; `zone` is the local time of the `${(b)…}` / `${(e)…}` forms and
// of the provider account's timeshift path.
struct ArchiveRequest {
    CatchupForm form = CatchupForm::None;
    QString link;    // the channel's live link
    QString source;  // catchup-source, for Default and Append
    qint64 start = 0;
    qint64 end = 0;
    qint64 now = 0;
    QTimeZone zone = QTimeZone::systemTimeZone();
};

// The address of a programme in the archive, with the source's placeholders
// filled in: {utc} {start} ${start} (start), {utcend} {end} ${end} (end),
// {lutc} {now} ${now} ${timestamp} (now), {duration} ${duration} (seconds),
// {offset} ${offset} (seconds from the start to now), {duration:N} and
// {offset:N} (divided by N), {Y} {m} {d} {H} {M} {S} (the start in UTC),
// {utc:FORMAT} {utcend:FORMAT} {lutc:FORMAT} (Y m d H M S letters, UTC), and
// ${(b)FORMAT} ${(e)FORMAT} (start and end as yyyyMMddHHmmss-style text in
// local time). Nothing when the form cannot make an address from this link
// (no source, a Flussonic link of another shape, a live link that is no
// provider account's, an end before the start).
std::optional<QString> archiveAddress(const ArchiveRequest& request);

// The placeholders of a catchup source filled in for one programme.
QString fillCatchupPlaceholders(const QString& text, const ArchiveRequest& request);

}  // namespace quorvi
