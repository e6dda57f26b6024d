/*
 * Turns a PIN into a PBKDF2-SHA256 key with a random salt and stores the record as text made of
 * three fields separated by '$'. fromText rejects iteration counts outside [kMinIterations,
 * kMaxIterations], base64 that does not decode, salts under 8 bytes and keys that are not 32 bytes
 * long. pinMatches derives the key again with the record's salt and iteration count and compares
 * every byte.
 */
#include "library/ViewerPin.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace quorvi {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
// Records of other makes are not read past these.
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 10000000;

QByteArray derive(QStringView pin, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), salt,
                                              iterations, kKeyBytes);
}

}  // namespace

QString PinRecord::toText() const {
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

std::optional<PinRecord> PinRecord::fromText(QStringView text) {
    const QStringList parts = text.toString().split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != u"pbkdf2-sha256") return std::nullopt;
    bool ok = false;
    PinRecord r;
    r.iterations = parts[1].toInt(&ok);
    // A count that is not a number, or one outside the bounds, is rejected before any slow
    // derivation can run with it.
    if (!ok || r.iterations < kMinIterations || r.iterations > kMaxIterations) return std::nullopt;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts[3].toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.size() < 8 || key.decoded.size() != kKeyBytes)
        return std::nullopt;
    r.salt = salt.decoded;
    r.key = key.decoded;
    return r;
}

bool isValidPin(QStringView pin) {
    if (pin.size() < 4 || pin.size() > 8) return false;
    for (const QChar c : pin)
        if (c < u'0' || c > u'9') return false;
    return true;
}

std::optional<PinRecord> makePinRecord(QStringView pin, int iterations) {
    if (!isValidPin(pin) || iterations < kMinIterations || iterations > kMaxIterations)
        return std::nullopt;
    PinRecord r;
    r.iterations = iterations;
    // 16 salt bytes come from the system generator, filled as four 32-bit words.
    quint32 words[kSaltBytes / sizeof(quint32)];
    QRandomGenerator::system()->fillRange(words);
    r.salt = QByteArray(reinterpret_cast<const char*>(words), kSaltBytes);
    r.key = derive(pin, r.salt, iterations);
    return r;
}

bool pinMatches(QStringView pin, const PinRecord& record) {
    // The key length is checked first, so the loop below never reads past record.key.
    if (!isValidPin(pin) || record.key.size() != kKeyBytes) return false;
    const QByteArray key = derive(pin, record.salt, record.iterations);
    // Every byte is ORed in before the result is looked at, so the time taken does not depend on
    // where the first difference lies.
    unsigned char differ = 0;
    for (int i = 0; i < kKeyBytes; ++i)
        differ |= static_cast<unsigned char>(key[i] ^ record.key[i]);
    return differ == 0;
}

}  // namespace quorvi
