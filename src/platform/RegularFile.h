#pragma once
#include <QFile>
#include <QString>

namespace quorvi {

enum class FileOpen { Opened, Missing, NotRegular, Failed };

// Opens `path` for reading into `file` only when it is a regular file: a
// FIFO, a device or a socket named where a list or a guide is expected would
// hold the reader for good. The path is opened without waiting (a FIFO with no
// writer does not block the open) and checked on the open descriptor, so a
// file swapped in between is caught too. On failure `file` stays closed.
FileOpen openRegularFile(QFile& file, const QString& path);

}  // namespace quorvi
