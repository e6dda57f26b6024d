#pragma once
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

namespace quorvi {

// The PIN that keeps locked channel groups from children: 4 to 8 digits,
// kept only as a slow salted derivation (PBKDF2 with SHA-256), never as
// itself. It is no protection against the machine's owner.
struct PinRecord {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;

    // "pbkdf2-sha256$ITERATIONS$SALT$KEY" (base64), as it is stored.
    QString toText() const;
    // Nothing for a text that is not such a record.
    static std::optional<PinRecord> fromText(QStringView text);
};

inline constexpr int kPinIterations = 120000;

// 4 to 8 ASCII digits.
bool isValidPin(QStringView pin);

// A new record for `pin` with a fresh random salt (`iterations` lower only in
// tests). Nothing for a PIN that is not valid.
std::optional<PinRecord> makePinRecord(QStringView pin, int iterations = kPinIterations);

// Whether `pin` is the one the record was made from; compared in constant time.
bool pinMatches(QStringView pin, const PinRecord& record);

}  // namespace quorvi
