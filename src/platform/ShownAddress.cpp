/*
 * Masks passwords with two regular expressions applied in turn, each keeping the captured prefix
 * and replacing what follows with "***".
 */
#include "platform/ShownAddress.h"

#include <QRegularExpression>

namespace quorvi {

QString withoutPasswords(const QString& text) {
    static const QRegularExpression query(QStringLiteral(R"((password=)[^&\s"'#<>]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression path(
        QStringLiteral(R"((/(?:live|movie|series|timeshift)/[^/\s]+/)[^/\s]+/)"));
    QString out = text;
    out.replace(query, QStringLiteral("\\1***"));
    out.replace(path, QStringLiteral("\\1***/"));
    return out;
}

}  // namespace quorvi
