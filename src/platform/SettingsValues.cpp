/*
 * Each reader is handed a value already holding its default and assigns to it only on success, so
 * an absent key, a bad number or an unknown switch word leaves it unchanged. textOf joins the list
 * QSettings makes of comma-separated text back into one trimmed string before numbers and switches
 * parse it.
 */
#include "platform/SettingsValues.h"

#include <QStringList>

namespace quorvi::settings {

namespace {
QString textOf(QSettings& s, const char* key) {
    const QVariant v = s.value(QLatin1String(key));
    // A value with commas is read as a list.
    return (v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(','))
                                                 : v.toString())
        .trimmed();
}
}  // namespace

void readText(QSettings& s, const char* key, QString& value) {
    // The text is used as stored, untrimmed; a key present with an empty value replaces the
    // default with empty text.
    if (s.contains(QLatin1String(key))) value = s.value(QLatin1String(key)).toString();
}

void readNumber(QSettings& s, const char* key, qint64& value, qint64 least, qint64 most) {
    if (!s.contains(QLatin1String(key))) return;
    const QString text = textOf(s, key);
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    // For example "70000" parses, but with most 65535 it fails the range and the warning names the
    // kept default.
    if (ok && v >= least && v <= most) {
        value = v;
        return;
    }
    qWarning("settings: %s = \"%s\" is not a number from %lld to %lld; the default %lld is used",
             key, qUtf8Printable(text.left(64)), static_cast<long long>(least),
             static_cast<long long>(most), static_cast<long long>(value));
}

void readNumber(QSettings& s, const char* key, int& value, int least, int most) {
    // The result fits an int: it lies in [least, most] or is the unchanged default.
    qint64 v = value;
    readNumber(s, key, v, least, most);
    value = static_cast<int>(v);
}

void readSwitch(QSettings& s, const char* key, bool& value) {
    if (!s.contains(QLatin1String(key))) return;
    const QString text = textOf(s, key).toLower();
    static const QStringList on{QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("on"),
                                QStringLiteral("1")};
    static const QStringList off{QStringLiteral("false"), QStringLiteral("no"),
                                 QStringLiteral("off"), QStringLiteral("0")};
    if (on.contains(text)) {
        value = true;
    } else if (off.contains(text)) {
        value = false;
    } else {
        qWarning("settings: %s = \"%s\" is not true or false; the default %s is used", key,
                 qUtf8Printable(text.left(64)), value ? "true" : "false");
    }
}

}  // namespace quorvi::settings
