#pragma once
#include <QString>
#include <functional>

namespace quorvi {

// Copies a finished file to where the user chose, all or nothing: the target
// appears only when every byte is written (an existing file is replaced only
// then). `progress` gets (bytes done, bytes total) between chunks. On failure
// returns false with the reason in `error`.
bool copyFileWhole(const QString& from, const QString& to, QString* error,
                   const std::function<void(qint64, qint64)>& progress = {});

}  // namespace quorvi
