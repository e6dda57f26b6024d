/*
 * Turns one load's options into compact JSON text and back; reading keeps only referrer and
 * user-agent as strings and http-header-fields as a list of strings.
 */
#include "controls/mpv/LoadOptionsText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace quorvi {

namespace {
const QString kReferrer = QStringLiteral("referrer");
const QString kUserAgent = QStringLiteral("user-agent");
const QString kHeaderFields = QStringLiteral("http-header-fields");
}  // namespace

QString loadOptionsToText(const QVariantMap& options) {
    if (options.isEmpty()) return {};
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(options)).toJson(QJsonDocument::Compact));
}

QVariantMap loadOptionsFromText(const QString& text) {
    QVariantMap options;
    if (text.isEmpty()) return options;
    // Broken JSON gives a null document whose object is empty, so nothing is read.
    const QJsonObject json = QJsonDocument::fromJson(text.toUtf8()).object();
    for (const QString& key : {kReferrer, kUserAgent})
        if (json.value(key).isString()) options.insert(key, json.value(key).toString());
    QStringList fields;
    // A missing or non-array value gives an empty array; non-string items are skipped.
    for (const QJsonValue& field : json.value(kHeaderFields).toArray())
        if (field.isString()) fields << field.toString();
    // An empty list is left out.
    if (!fields.isEmpty()) options.insert(kHeaderFields, fields);
    return options;
}

}  // namespace quorvi
