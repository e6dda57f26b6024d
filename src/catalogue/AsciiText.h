#pragma once
#include <QString>

namespace quorvi {

// A-Z become a-z; every other character stays as it is.
QString asciiLower(QString text);
// Without leading and trailing blanks (U+0020).
QString trimSpaces(const QString& text);
// Whether `text` contains `part`, ignoring only the case of ASCII letters.
bool containsIgnoringAsciiCase(const QString& text, const QString& part);

}  // namespace quorvi
