/*
 * Sets each Han, Hiragana, Katakana, Hangul or Bopomofo character apart by spaces so the index's
 * tokenizer makes it a token of its own; typed words get the same spacing and are wrapped as
 * quoted phrases, so their characters match only in a row.
 */
#include "guide/GuideSearchText.h"

#include <QChar>
#include <QRegularExpression>
#include <QStringList>

namespace quorvi {

namespace {

bool ideographic(char32_t c) {
    switch (QChar::script(c)) {
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Hangul:
        case QChar::Script_Bopomofo:
            return true;
        default:
            return false;
    }
}

// Spaces around each ideographic character.
QString spaced(const QString& text) {
    QString out;
    out.reserve(text.size() * 2);
    // Starts true so no space goes before a leading character; e.g. "a新闻" becomes "a 新 闻 ".
    bool lastSpaced = true;
    for (const char32_t c : text.toUcs4()) {
        if (ideographic(c)) {
            if (!lastSpaced) out += u' ';
            out += QString::fromUcs4(&c, 1);
            out += u' ';
            lastSpaced = true;
        } else {
            out += QString::fromUcs4(&c, 1);
            lastSpaced = QChar::isSpace(c);
        }
    }
    return out;
}

}  // namespace

QString searchIndexText(const QString& text) {
    return spaced(text);
}

QString searchMatchExpression(const QString& typed) {
    QStringList phrases;
    for (const QString& word :
         typed.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        // Each word a phrase: its characters' tokens in a row.
        QString phrase = spaced(word).simplified();
        // A double quote is doubled, the way a quoted string escapes it in the match syntax.
        phrase.replace(u'"', QStringLiteral("\"\""));
        if (!phrase.isEmpty()) phrases << u'"' + phrase + u'"';
    }
    return phrases.join(u' ');
}

}  // namespace quorvi
