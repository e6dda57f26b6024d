#pragma once
#include <QString>

namespace quorvi {

// The programme search's words. The index's tokenizer (unicode61) splits
// text at spaces and punctuation, which Chinese does not have: Chinese,
// Japanese and Korean characters are indexed one per token, and a word of
// them is asked for as a phrase of its characters in a row, so that a
// two-character word is found inside a longer title.

// The text a title or description is indexed as.
QString searchIndexText(const QString& text);

// The match expression for what the user typed (every word, each as a
// quoted phrase: nothing typed is read as the index's query syntax); empty
// when it has no word.
QString searchMatchExpression(const QString& typed);

}  // namespace quorvi
