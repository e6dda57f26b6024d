#pragma once
#include <QString>
#include <QVariantMap>

namespace quorvi {

// The player options of one load ("referrer", "user-agent",
// "http-header-fields"; see MpvLoadCommand.h) as one line of JSON text, for
// keeping them beside a link in a file. Empty options are an empty text.
QString loadOptionsToText(const QVariantMap& options);

// The options kept by loadOptionsToText: texts stay texts, the header fields
// a list of texts; anything else the text holds is left out. An empty or
// broken text gives no options.
QVariantMap loadOptionsFromText(const QString& text);

}  // namespace quorvi
