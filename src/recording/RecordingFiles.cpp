/*
 * Builds file names for recordings and manages their files. A programme name becomes a
 * file-system-safe stem. A recording is created under the part suffix, with a numbered name that
 * clashes with neither suffix. Finishing renames it to the recording suffix under the first free
 * number. Recovery finishes each part file left in a folder and deletes the empty ones.
 */
#include "recording/RecordingFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace quorvi {

namespace {

bool refusedCharacter(char32_t c) {
    switch (c) {
        case '/':
        case '\\':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            return true;
        default:
            return false;
    }
}

bool invisibleCharacter(char32_t c) {
    switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            return false;
    }
}

// `stem` plus " (n)" from the second on.
QString numbered(const QString& stem, int n) {
    return n < 2 ? stem : stem + QStringLiteral(" (%1)").arg(n);
}

bool taken(const QDir& dir, const QString& name) {
    return QFileInfo::exists(dir.filePath(name + kPartSuffix)) ||
           QFileInfo::exists(dir.filePath(name + kRecordingSuffix));
}

}  // namespace

QString safeRecordingName(const QString& programme) {
    QString out;
    bool blank = false;
    int bytes = 0;
    // Works on code points, so a surrogate pair is judged and measured as one character.
    for (char32_t c : programme.toUcs4()) {
        if (QChar::isSpace(c)) {
            // Whitespace collapses into one pending space that is written only before a following
            // kept character: "  a  b " becomes "a b".
            blank = !out.isEmpty();
            continue;
        }
        if (invisibleCharacter(c)) continue;
        if (refusedCharacter(c)) c = '_';
        // Leading dots are dropped, so "..x" becomes "x".
        if (out.isEmpty() && c == '.') continue;
        const QString piece = (blank ? QStringLiteral(" ") : QString()) + QString::fromUcs4(&c, 1);
        const int size = int(piece.toUtf8().size());
        // Stops at the first character that would push the UTF-8 size past kMaxNameBytes, counting
        // its pending space. The name is therefore cut between whole characters.
        if (bytes + size > kMaxNameBytes) break;
        out += piece;
        bytes += size;
        blank = false;
    }
    // A name with nothing left falls back to "节目".
    return out.isEmpty() ? QStringLiteral("节目") : out;
}

QString recordingStem(const QString& programme, const QDateTime& at) {
    return safeRecordingName(programme) + QLatin1Char(' ') +
           at.toString(QStringLiteral("yyyy-MM-dd HH.mm"));
}

QString recordingFolderPath(const QString& base) {
    QString videos = base;
    if (videos.isEmpty()) videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (videos.isEmpty()) videos = QDir::homePath();
    return QDir(videos).filePath(QStringLiteral("QUORVI"));
}

QString recordingFolder(const QString& base) {
    const QString folder = recordingFolderPath(base);
    // Empty when the folder cannot be created or the path is not a directory.
    if (!QDir().mkpath(folder)) return {};
    return QFileInfo(folder).isDir() ? folder : QString();
}

QString createPartFile(const QString& folder, const QString& stem) {
    const QDir dir(folder);
    // Tries stem, stem (2), up to stem (999), skipping any name for which a part or finished file
    // exists.
    for (int n = 1; n < 1000; ++n) {
        const QString name = numbered(stem, n);
        if (taken(dir, name)) continue;
        QFile file(dir.filePath(name + kPartSuffix));
        // NewOnly fails if the file has appeared meanwhile; then the next number is tried, while
        // any other failure gives an empty result.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return file.fileName();
        if (file.exists()) continue;
        return {};
    }
    return {};
}

QString finishPartFile(const QString& partPath, bool removeEmpty) {
    const QFileInfo info(partPath);
    if (!info.exists() || !partPath.endsWith(kPartSuffix)) return {};
    if (removeEmpty && info.size() == 0) {
        QFile::remove(partPath);
        return {};
    }
    const QDir dir = info.dir();
    // The stem keeps any number it carries: part "x (2)" may finish as "x (2) (2)".
    const QString stem = info.fileName().chopped(kPartSuffix.size());
    for (int n = 1; n < 1000; ++n) {
        const QString target = dir.filePath(numbered(stem, n) + kRecordingSuffix);
        if (QFileInfo::exists(target)) continue;
        // Only the first free number is tried; a failed rename leaves the part file in place and
        // returns its path.
        if (QFile::rename(partPath, target)) return target;
        return partPath;
    }
    return partPath;
}

QStringList recoverPartFiles(const QString& folder) {
    QStringList done;
    if (folder.isEmpty()) return done;
    const QDir dir(folder);
    const QStringList parts =
        dir.entryList({QLatin1Char('*') + kPartSuffix}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : parts) {
        // Empty part files are deleted and left out of the result.
        const QString path = finishPartFile(dir.filePath(name), true);
        if (!path.isEmpty()) done << path;
    }
    return done;
}

}  // namespace quorvi
