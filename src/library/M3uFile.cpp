#include "library/M3uFile.h"

#include <QStringList>

#include "controls/MediaLinks.h"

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

}  // namespace

QByteArray writeM3u(const std::vector<LibraryEntry>& entries) {
    QString out = QStringLiteral("#EXTM3U\n");
    for (const LibraryEntry& e : entries) {
        out += QStringLiteral("#EXTINF:-1,") + oneLine(e.name) + QLatin1Char('\n');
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
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        if (line.startsWith(QLatin1String("#EXTINF:"), Qt::CaseInsensitive)) {
            title = extinfTitle(line);
            continue;
        }
        if (line.startsWith(QLatin1Char('#'))) continue;
        if (!isNetworkMediaLink(line)) {
            ++contents.refused;
        } else if (int(contents.entries.size()) < limit) {
            contents.entries.push_back({title.isEmpty() ? line : title, line});
        }
        title.clear();
    }
    return contents;
}

}  // namespace quorvi
