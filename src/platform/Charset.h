#pragma once
#include <QByteArray>
#include <QString>

namespace quorvi {

// Text of the publisher's files: GBK/GB18030 bytes, ended by the first zero
// byte if there is one. Invalid bytes become U+FFFD; nothing is dropped silently.
QString textFromGbk(const QByteArray& bytes);
// The same text back as GB18030 bytes.
QByteArray gbkFromText(const QString& text);

}  // namespace quorvi
