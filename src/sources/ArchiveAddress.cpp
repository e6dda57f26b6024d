/*
 * Builds the address of a past programme in a channel's archive. catchupFormOf maps an entry's
 * catchup attributes to a CatchupForm, and archiveDaysOf reads how far back the archive reaches.
 * archiveAddress turns an ArchiveRequest into an address by its form's rules. Default and Append
 * fill a template through fillCatchupPlaceholders, while Shift, Flussonic and Xc rewrite the live
 * link. Times arrive as epoch seconds and are written in UTC or in the request's zone, depending
 * on the placeholder.
 */
#include "sources/ArchiveAddress.h"

#include <algorithm>

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>

namespace quorvi {

namespace {

QDateTime utcOf(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

// Y m d H M S letters (as in {utc:YmdHMS}); other characters stay.
QString letterFormat(const QString& format, const QDateTime& at) {
    // The year is not padded, but every other field is padded to two digits, so "H-M" at 9:05
    // gives "09-05". There is no escape: any of these letters in literal text is replaced too.
    QString out;
    for (const QChar c : format) {
        switch (c.unicode()) {
            case 'Y':
                out += QString::number(at.date().year());
                break;
            case 'm':
                out += QStringLiteral("%1").arg(at.date().month(), 2, 10, QLatin1Char('0'));
                break;
            case 'd':
                out += QStringLiteral("%1").arg(at.date().day(), 2, 10, QLatin1Char('0'));
                break;
            case 'H':
                out += QStringLiteral("%1").arg(at.time().hour(), 2, 10, QLatin1Char('0'));
                break;
            case 'M':
                out += QStringLiteral("%1").arg(at.time().minute(), 2, 10, QLatin1Char('0'));
                break;
            case 'S':
                out += QStringLiteral("%1").arg(at.time().second(), 2, 10, QLatin1Char('0'));
                break;
            default:
                out += c;
        }
    }
    return out;
}

// yyyy MM dd HH mm ss runs (as in ${(b)yyyyMMddHHmmss}); other characters stay.
QString patternFormat(const QString& format, const QDateTime& at) {
    // Each run goes to QDateTime::toString, which writes it in the date-time's own zone; "MM" is
    // the month and "mm" the minute, and text between runs is copied as it is.
    static const QRegularExpression fields(QStringLiteral("yyyy|MM|dd|HH|mm|ss"));
    QString out;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& m : fields.globalMatch(format)) {
        out += format.mid(from, m.capturedStart() - from);
        out += at.toString(m.captured());
        from = m.capturedEnd();
    }
    return out + format.mid(from);
}

}  // namespace

CatchupForm catchupFormOf(QStringView type) {
    // Case and surrounding spaces are ignored, and several spellings map to one form; empty or
    // unknown text gives None.
    const QString t = type.trimmed().toString().toLower();
    if (t == u"default") return CatchupForm::Default;
    if (t == u"append") return CatchupForm::Append;
    if (t == u"shift" || t == u"timeshift") return CatchupForm::Shift;
    if (t == u"flussonic" || t == u"flussonic-hls" || t == u"flussonic-ts" || t == u"fs")
        return CatchupForm::Flussonic;
    if (t == u"xc") return CatchupForm::Xc;
    return CatchupForm::None;
}

CatchupForm catchupFormOf(const ChannelExtras& extras) {
    // catchup-type wins when both attributes are set.
    return catchupFormOf(extras.catchupType.isEmpty() ? extras.catchup : extras.catchupType);
}

int archiveDaysOf(const Channel& channel) {
    const ChannelExtras& x = channel.extrasOrEmpty();
    if (catchupFormOf(x) == CatchupForm::None) return 0;
    // The first attribute holding a positive integer wins, in this order. An empty catchup-days
    // with timeshift "7" gives 7, and a value of 45 is capped at 31. "abc" or "0" falls through to
    // the next attribute, ending at 1.
    for (const QString& days : {x.catchupDays, x.timeshift, x.tvgRec}) {
        bool ok = false;
        const int n = days.trimmed().toInt(&ok);
        if (ok && n > 0) return std::min(n, 31);
    }
    return 1;
}

QString fillCatchupPlaceholders(const QString& text, const ArchiveRequest& r) {
    // There are two shapes: groups 1 and 2 catch ${(b)FORMAT} and ${(e)FORMAT}, and groups 3 and 4
    // catch {name} or ${name} with an optional :argument.
    static const QRegularExpression placeholder(
        QStringLiteral(R"(\$\{\((b|e)\)([^}]*)\}|\$?\{(\w+)(?::([^}]*))?\})"));
    const qint64 duration = r.end - r.start;
    // Neither value is clamped, so offset is negative when now lies before the start.
    const qint64 offset = r.now - r.start;
    QString out;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& m : placeholder.globalMatch(text)) {
        out += text.mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        if (!m.captured(1).isEmpty()) {
            const qint64 at = m.captured(1) == u"b" ? r.start : r.end;
            out += patternFormat(m.captured(2), QDateTime::fromSecsSinceEpoch(at, r.zone));
            continue;
        }
        const QString name = m.captured(3);
        const QString arg = m.captured(4);
        const bool hasArg = m.capturedLength(4) > 0;
        // It divides only by a positive integer argument: {duration:60} over 3600 seconds gives
        // 60, while {duration:0} or {duration:x} gives the raw 3600. The division truncates.
        auto number = [&](qint64 value) {
            bool ok = false;
            const qint64 divisor = hasArg ? arg.toLongLong(&ok) : 1;
            return QString::number(hasArg && ok && divisor > 0 ? value / divisor : value);
        };
        // With an argument, the time is written through letterFormat in UTC; without one, it is
        // epoch seconds.
        auto time = [&](qint64 value) {
            return hasArg ? letterFormat(arg, utcOf(value)) : QString::number(value);
        };
        const QDateTime start = utcOf(r.start);
        // Names match exactly and case-sensitively. A single Y m d H M S name writes that field of
        // the start in UTC, and an unknown name such as {id} is copied back unchanged.
        if (name == u"utc" || name == u"start")
            out += time(r.start);
        else if (name == u"utcend" || name == u"end")
            out += time(r.end);
        else if (name == u"lutc" || name == u"now" || name == u"timestamp")
            out += time(r.now);
        else if (name == u"duration")
            out += number(duration);
        else if (name == u"offset")
            out += number(offset);
        else if (name.size() == 1 && QStringLiteral("YmdHMS").contains(name))
            out += letterFormat(name, start);
        else
            out += m.captured(0);  // not ours: kept as written
    }
    return out + text.mid(from);
}

std::optional<QString> archiveAddress(const ArchiveRequest& r) {
    // An empty or reversed span gives no address for any form.
    if (r.end <= r.start) return std::nullopt;
    switch (r.form) {
        case CatchupForm::None:
            return std::nullopt;
        case CatchupForm::Default: {
            if (r.source.isEmpty()) return std::nullopt;
            const QString filled = fillCatchupPlaceholders(r.source, r);
            // A source without a scheme is relative to the live link.
            const QUrl url(filled);
            // A filled source such as "a.m3u8?s=1000" is resolved against the live link, replacing
            // that link's last path part.
            if (url.scheme().isEmpty()) return QUrl(r.link).resolved(url).toString();
            return filled;
        }
        case CatchupForm::Append:
            if (r.source.isEmpty()) return std::nullopt;
            // The filled source is joined to the link with no separator added.
            return r.link + fillCatchupPlaceholders(r.source, r);
        case CatchupForm::Shift: {
            // & is used when the link already has a query, so …/1.m3u8?t=x gets
            // &utc=START&lutc=NOW.
            const QChar joint =
                r.link.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
            return r.link + joint + QStringLiteral("utc=%1&lutc=%2").arg(r.start).arg(r.now);
        }
        case CatchupForm::Flussonic: {
            QUrl url(r.link);
            QString path = url.path();
            const QString start = QString::number(r.start);
            static const QRegularExpression hls(QStringLiteral(R"(/([^/]+)\.m3u8$)"));
            static const QRegularExpression ts(QStringLiteral(R"(/mpegts$)"));
            if (const QRegularExpressionMatch m = hls.match(path); m.hasMatch()) {
                // Only the file stem changes: /ch/index.m3u8 with start 1000 and end 4600 becomes
                // /ch/index-1000-3600.m3u8.
                path.replace(m.capturedStart(1), m.capturedLength(1),
                             m.captured(1) + QLatin1Char('-') + start + QLatin1Char('-') +
                                 QString::number(r.end - r.start));
            } else if (const QRegularExpressionMatch t = ts.match(path); t.hasMatch()) {
                // /ch/mpegts with start 1000 becomes /ch/timeshift_abs-1000.ts.
                path.replace(t.capturedStart(), t.capturedLength(),
                             QStringLiteral("/timeshift_abs-") + start + QStringLiteral(".ts"));
            } else {
                return std::nullopt;
            }
            url.setPath(path);
            return url.toString();
        }
        case CatchupForm::Xc: {
            // http://host[:port]/[live/]U/P/ID.ext → /timeshift/U/P/MIN/YYYY-MM-DD:HH-MM/ID.ts
            QUrl url(r.link);
            static const QRegularExpression live(
                QStringLiteral(R"(^/(?:live/)?([^/]+)/([^/]+)/(\d+)(?:\.\w+)?$)"));
            const QRegularExpressionMatch m = live.match(url.path());
            if (!m.hasMatch()) return std::nullopt;
            // The span is rounded up to whole minutes, so 3600 seconds give 60 and 3601 give 61.
            const qint64 minutes = (r.end - r.start + 59) / 60;
            // The start is written in the request's zone, not in UTC.
            const QString at = QDateTime::fromSecsSinceEpoch(r.start, r.zone)
                                   .toString(QStringLiteral("yyyy-MM-dd:HH-mm"));
            url.setPath(QStringLiteral("/timeshift/%1/%2/%3/%4/%5.ts")
                            .arg(m.captured(1), m.captured(2), QString::number(minutes), at,
                                 m.captured(3)));
            // Any query on the live link is dropped.
            url.setQuery(QString());
            return url.toString();
        }
    }
    return std::nullopt;
}

}  // namespace quorvi
