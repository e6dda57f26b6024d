#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace quorvi {

// A QUORVI skin (".she"): a UTF-8 text file made of a small header and a Qt
// style sheet.
//
//     QUORVI-SKIN 1
//     名称: 经典蓝
//     作者: QUORVI
//     ---
//     QPushButton { ... }
//
// The first line names the format and its version; "key: value" lines follow
// (unknown keys are ignored) up to a line "---"; everything after it is the
// style sheet. A file without the first line or without the "---" line is
// not a skin.
struct SkinFile {
    static constexpr const char* kMagic = "QUORVI-SKIN 1";
    static constexpr qint64 kMaxBytes = 1 << 20;

    QString name;
    QString author;
    QString styleSheet;

    static std::optional<SkinFile> parse(const QByteArray& bytes);
    // Reads a regular file of at most kMaxBytes; nothing for anything else.
    static std::optional<SkinFile> load(const QString& path);
};

}  // namespace quorvi
