#include "library/M3uFile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>

#include "controls/MediaLinks.h"
#include "sources/ChannelLoadOptions.h"
#include "sources/M3uParser.h"

namespace quorvi {

namespace {

// A name on one line: line breaks of the page's text become blanks.
QString oneLine(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// The title of an "#EXTINF:" line: what follows the first comma outside
// quoted attribute values.
QString extinfTitle(const QString& line) {
    bool quoted = false;
    for (qsizetype i = 8; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(',') && !quoted)
            return line.mid(i + 1).trimmed();
    }
    return {};
}

bool startsWith(const QString& line, const char* tag) {
    return line.startsWith(QLatin1String(tag), Qt::CaseInsensitive);
}

// The lines giving a load's headers: referrer, user agent and Origin as
// #EXTVLCOPT options, any other header in one #EXTHTTP object.
QString headerLines(const QVariantMap& options) {
    QString out;
    auto option = [&out](const char* name, const QString& value) {
        if (!value.isEmpty())
            out += QStringLiteral("#EXTVLCOPT:") + QLatin1String(name) + QLatin1Char('=') +
                   oneLine(value) + QLatin1Char('\n');
    };
    option("http-referrer", options.value(QStringLiteral("referrer")).toString());
    option("http-user-agent", options.value(QStringLiteral("user-agent")).toString());
    QJsonObject others;
    for (const QString& field :
         options.value(QStringLiteral("http-header-fields")).toStringList()) {
        const qsizetype colon = field.indexOf(QLatin1Char(':'));
        if (colon <= 0) continue;
        const QString name = field.left(colon).trimmed();
        const QString value = oneLine(field.mid(colon + 1).trimmed());
        if (name.compare(QLatin1String("Origin"), Qt::CaseInsensitive) == 0)
            option("http-origin", value);
        else
            others.insert(name, value);
    }
    if (!others.isEmpty())
        out += QStringLiteral("#EXTHTTP:") +
               QString::fromUtf8(QJsonDocument(others).toJson(QJsonDocument::Compact)) +
               QLatin1Char('\n');
    return out;
}

}  // namespace

QByteArray writeM3u(const std::vector<LibraryEntry>& entries) {
    QString out = QStringLiteral("#EXTM3U\n");
    for (const LibraryEntry& e : entries) {
        out += QStringLiteral("#EXTINF:-1,") + oneLine(e.name) + QLatin1Char('\n');
        out += headerLines(e.loadOptions);
        out += oneLine(e.link) + QLatin1Char('\n');
    }
    return out.toUtf8();
}

M3uContents readM3u(const QByteArray& data, int limit) {
    M3uContents contents;
    QByteArray bytes = data;
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    QString title;
    // The lines of the entry so far that the channel lists' reader takes its
    // headers from.
    QString entry;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        if (startsWith(line, "#EXTINF:")) {
            title = extinfTitle(line);
            entry += line + QLatin1Char('\n');
            continue;
        }
        if (startsWith(line, "#EXTVLCOPT:") || startsWith(line, "#EXTHTTP:") ||
            startsWith(line, "#KODIPROP:"))
            entry += line + QLatin1Char('\n');
        if (line.startsWith(QLatin1Char('#'))) continue;
        // The entry read as a channel list reads it: the link without its
        // "|Name=value" suffix, the headers of every form.
        const Playlist one =
            parseM3u((QStringLiteral("#EXTM3U\n") + entry + line).toUtf8(), QUrl());
        const Channel* channel = one.channels.empty() ? nullptr : &one.channels.front();
        const QString link = channel ? channel->link : line;
        if (!isNetworkMediaLink(link)) {
            ++contents.refused;
        } else if (int(contents.entries.size()) < limit) {
            contents.entries.push_back({title.isEmpty() ? link : title, link,
                                        channel ? loadOptionsFor(*channel) : QVariantMap()});
        }
        title.clear();
        entry.clear();
    }
    return contents;
}

}  // namespace quorvi
