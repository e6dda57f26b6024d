#pragma once
#include <QString>
#include <QVariant>

namespace quorvi {

// Conversions of a control's answer to the wrappers' value types. An empty
// answer (no control, failed invocation) reads as 0, false or empty text.

// Integer: the value is taken as a number, truncated toward zero to a 64-bit
// integer, and its low 32 bits are the result (2.9 → 2, -2.9 → -2). A value
// that is no number, or lies outside the 64-bit range, gives 0.
int resultToInt32(const QVariant& value);
double resultToDouble(const QVariant& value);
bool resultToBool(const QVariant& value);
QString resultToText(const QVariant& value);

}  // namespace quorvi
