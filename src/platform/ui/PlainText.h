#pragma once
// The one way text from outside (lists, guides, pages, accounts) reaches the
// screen: as written. Qt takes a label's, tooltip's or notification's text as
// rich text when it looks like markup, and rich text loads pictures from any
// path (`<img src="/dev/zero">` never finishes), follows links and styles.

#include <QLabel>
#include <QString>
#include <QWidget>

namespace quorvi {

// A label whose text is always plain, whatever it holds.
class PlainLabel : public QLabel {
  public:
    explicit PlainLabel(QWidget* parent = nullptr) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
    }
    explicit PlainLabel(const QString& text, QWidget* parent = nullptr) : PlainLabel(parent) {
        setText(text);
    }
};

namespace plain {

// A tooltip that shows `text` as written: Qt shows a tooltip as rich text when
// it looks like markup, so such a text is escaped into a paragraph of its own.
QString tip(const QString& text);

// `text` with the characters of markup written as entities, for places that
// always read markup (a notification server's body).
inline QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

}  // namespace plain
}  // namespace quorvi
