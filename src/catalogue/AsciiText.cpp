/*
 * Text helpers that touch ASCII only. Lowering changes A-Z alone, and the containment test
 * compares both sides lowered, so other characters still have to match exactly.
 */
#include "catalogue/AsciiText.h"

namespace quorvi {

QString asciiLower(QString text) {
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z') c = QChar(char16_t(u + (u'a' - u'A')));
    }
    return text;
}

QString trimSpaces(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ') ++begin;
    while (end > begin && text.at(end - 1) == u' ') --end;
    return text.mid(begin, end - begin);
}

bool containsIgnoringAsciiCase(const QString& text, const QString& part) {
    // An empty `part` is found in any text.
    return asciiLower(text).contains(asciiLower(part), Qt::CaseSensitive);
}

}  // namespace quorvi
