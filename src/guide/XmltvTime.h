#pragma once
#include <QStringView>
#include <optional>

namespace quorvi {

// A guide time as seconds since the epoch, UTC, moved by `shiftSeconds`.
// The time is "YYYYMMDDhhmmss" or a leading part of it ("2026", "202603",
// "20260301", "2026030112", "202603011200"; what is left out is the start
// of its period), then optionally a zone: an offset "+hhmm", "-hh:mm" or
// "+hh", or a zone name (UTC, GMT, BST, CET, EST, CST as US Central, ...).
// Without a zone the time is UTC. Nothing for a date, time or zone that
// cannot be.
std::optional<qint64> parseXmltvTime(QStringView text, qint64 shiftSeconds = 0);

// The offset from UTC of a zone name guides write, in seconds; nothing for
// a name not known. Case is ignored.
std::optional<int> xmltvZoneOffset(QStringView name);

}  // namespace quorvi
