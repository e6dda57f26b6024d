#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

namespace quorvi {

// The player-movie file format of the Flash replacement: a small text file
//   QUORVI-MOVIE 1
//   key: value
//   ...
// The Flash replacement loads a movie from such a file and runs the player
// named by its "player" key.
struct MovieFile {
    static constexpr const char* kSignature = "QUORVI-MOVIE 1";
    static constexpr qsizetype kMaxSize = 64 * 1024;

    QMap<QString, QString> values;
    QString player() const { return values.value(QStringLiteral("player")); }

    // The movie in `bytes`, or nothing when they are not a movie file.
    static std::optional<MovieFile> parse(const QByteArray& bytes);
    // The movie in the file at `path`, or nothing (no file, too large, not a movie).
    static std::optional<MovieFile> load(const QString& path);
};

}  // namespace quorvi
