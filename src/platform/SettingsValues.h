#pragma once
// Values read from the settings file, each checked the same way: a value
// that is missing keeps the default; one that cannot be used keeps the
// default too and says so in a warning naming the key.

#include <QSettings>
#include <QString>

namespace quorvi::settings {

void readText(QSettings& s, const char* key, QString& value);
// A whole number within [least, most].
void readNumber(QSettings& s, const char* key, qint64& value, qint64 least, qint64 most);
void readNumber(QSettings& s, const char* key, int& value, int least, int most);
// true/false, yes/no, on/off or 1/0.
void readSwitch(QSettings& s, const char* key, bool& value);

}  // namespace quorvi::settings
