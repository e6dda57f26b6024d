/*
 * Reads skin files: load accepts only a regular file within kMaxBytes and hands its bytes to
 * parse. parse decodes UTF-8, requires the magic line, reads "key: value" header lines up to "---"
 * and keeps everything after that line verbatim as the style sheet.
 */
#include "controls/skin/SkinFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace quorvi {

std::optional<SkinFile> SkinFile::parse(const QByteArray& bytes) {
    // Stateless decoding with an error check: any invalid UTF-8 rejects the whole file.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decode(bytes);
    if (decode.hasError()) return std::nullopt;
    // A leading byte order mark would otherwise stop the first line matching kMagic.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    // Lines are then split on "\n" alone, so Windows line ends leave no "\r" in keys or values.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    qsizetype pos = 0;
    // Returns false only once pos is past the end; a last line without a newline is still
    // returned, and "a\n" yields a single line.
    const auto nextLine = [&](QString& line) {
        if (pos >= text.size()) return false;
        qsizetype end = text.indexOf(QLatin1Char('\n'), pos);
        if (end < 0) end = text.size();
        line = text.mid(pos, end - pos);
        pos = end + 1;
        return true;
    };

    QString line;
    if (!nextLine(line) || line.trimmed() != QLatin1String(kMagic)) return std::nullopt;
    SkinFile skin;
    while (true) {
        if (!nextLine(line)) return std::nullopt;  // no style sheet part
        const QString trimmed = line.trimmed();
        if (trimmed == QLatin1String("---")) break;
        const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
        // Lines without a colon are skipped, as are unknown keys; a repeated key keeps its last
        // value.
        if (colon < 0) continue;
        const QString key = trimmed.left(colon).trimmed();
        const QString value = trimmed.mid(colon + 1).trimmed();
        // The name and author keys are accepted in either of two spellings, the English ones in
        // any case.
        if (key == QStringLiteral("名称") ||
            key.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0)
            skin.name = value;
        else if (key == QStringLiteral("作者") ||
                 key.compare(QLatin1String("author"), Qt::CaseInsensitive) == 0)
            skin.author = value;
    }
    // "---" as the last line gives an empty style sheet, which is still a valid skin.
    skin.styleSheet = pos < text.size() ? text.mid(pos) : QString();
    return skin;
}

std::optional<SkinFile> SkinFile::load(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    const QFileInfo info(path);
    // Folders, missing files and files over kMaxBytes (1 MiB) give nothing before any reading.
    if (!info.isFile() || info.size() > kMaxBytes) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return parse(file.read(kMaxBytes + 1));
}

}  // namespace quorvi
