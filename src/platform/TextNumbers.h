#pragma once
#include <QString>

namespace quorvi {

// The leading integer of a text, as an edit box's number is read: blanks, an
// optional sign and digits; anything else (or nothing) reads as 0. Values
// beyond the 32-bit range saturate.
int leadingInteger(const QString& text);

}  // namespace quorvi
