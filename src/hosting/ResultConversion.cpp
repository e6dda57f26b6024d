/*
 * Converts a control's QVariant answer into int, double, bool or text, with 0, false or empty text
 * when it cannot be converted.
 */
#include "hosting/ResultConversion.h"

#include <cmath>
#include <cstdint>

namespace quorvi {

namespace {

// The unsigned cast keeps the value modulo 2^32. For example, 4294967301 gives 5 and 4294967295
// gives -1.
int low32(std::int64_t v) {
    return static_cast<int>(static_cast<std::uint32_t>(v));
}

}  // namespace

// Integer types are read directly, so large 64-bit values never lose precision through a double.
int resultToInt32(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
            return low32(value.toLongLong());
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::UChar:
            return low32(static_cast<std::int64_t>(value.toULongLong()));
        default:
            break;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return 0;
    const double t = std::trunc(d);
    // 2^63: the first value a 64-bit integer cannot hold.
    if (t >= 9223372036854775808.0 || t < -9223372036854775808.0) return 0;
    // For example, 3e9 truncates to 3000000000, which keeps its low 32 bits as -1294967296.
    return low32(static_cast<std::int64_t>(t));
}

double resultToDouble(const QVariant& value) {
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? d : 0.0;
}

bool resultToBool(const QVariant& value) {
    return value.isValid() && value.toBool();
}

QString resultToText(const QVariant& value) {
    return value.isValid() ? value.toString() : QString();
}

}  // namespace quorvi
