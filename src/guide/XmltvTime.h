#pragma once
#include <QStringView>
#include <optional>

namespace quorvi {

// A guide time "YYYYMMDDhhmmss +HHMM" (seconds and the offset may be left
// out; without an offset the time is UTC) as seconds since the epoch, UTC,
// moved by `shiftSeconds`. Nothing for a date or time that cannot be.
std::optional<qint64> parseXmltvTime(QStringView text, qint64 shiftSeconds = 0);

}  // namespace quorvi
