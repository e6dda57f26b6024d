/*
 * Reads a text's leading integer into a 64-bit value capped just past INT_MAX, then clamps it to
 * int after the sign is applied.
 */
#include "platform/TextNumbers.h"

#include <algorithm>
#include <climits>

namespace quorvi {

int leadingInteger(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace()) ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    long long value = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Capping at INT_MAX + 1 keeps value * 10 inside long long and still lets "-2147483648"
        // reach INT_MIN exactly.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace quorvi
