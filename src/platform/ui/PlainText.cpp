/*
 * Makes a tooltip show literally: text that Qt might read as markup is escaped and wrapped in a
 * whitespace-preserving paragraph.
 */
#include "platform/ui/PlainText.h"

#include <QTextDocument>

namespace quorvi::plain {

QString tip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

}  // namespace quorvi::plain
