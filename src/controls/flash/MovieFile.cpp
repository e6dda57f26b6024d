/*
 * Parses the player-movie text format: a signature line, then "key: value" lines, all within
 * kMaxSize bytes; load reads a file and hands its bytes to parse.
 */
#include "controls/flash/MovieFile.h"

#include <QFile>

namespace quorvi {

std::optional<MovieFile> MovieFile::parse(const QByteArray& bytes) {
    // Checked here too, for bytes that do not come from load.
    if (bytes.size() > kMaxSize) return std::nullopt;
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != kSignature) return std::nullopt;
    MovieFile movie;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // Blank lines, "#" lines and lines without a key before a colon are skipped; "a: b:c"
        // stores "b:c", and a repeated key keeps its last value.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || colon <= 0) continue;
        movie.values.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    return movie;
}

std::optional<MovieFile> MovieFile::load(const QString& path) {
    QFile file(path);
    // The size is checked before the file is read.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxSize)
        return std::nullopt;
    return parse(file.readAll());
}

}  // namespace quorvi
