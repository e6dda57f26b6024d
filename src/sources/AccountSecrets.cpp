/*
 * Keeps provider account passwords either in the desktop's secret service over D-Bus or in a JSON
 * file only this user can read; the constructor makes that choice once. With the secret service,
 * each read, write or remove is an asynchronous keychain job under one service name that deletes
 * itself when done. With the file, every call reads the whole map, changes it and writes it back,
 * and the callback runs before the call returns. Any failure to read gives an empty password.
 */
#include "sources/AccountSecrets.h"

#include <fcntl.h>
#include <qt6keychain/keychain.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace quorvi {

namespace {

const QString kService = QStringLiteral("QUORVI provider accounts");
// The fallback file is small: a few accounts' passwords.
constexpr qint64 kMostFileBytes = 256 * 1024;

}  // namespace

AccountSecrets::AccountSecrets(const QString& folder, Choice choice, QObject* parent)
    : QObject(parent), folder_(folder) {
    // Any choice other than Auto uses the file; Auto does too when no secret service answers.
    where_ = choice == Choice::Auto && secretServiceRuns() ? Where::SecretService : Where::File;
}

QString AccountSecrets::whereText() const {
    return where_ == Where::SecretService ? QStringLiteral("密码保存在系统的密钥环中")
                                          : QStringLiteral("密码保存在仅本用户可读的文件中");
}

bool AccountSecrets::secretServiceRuns() {
    // Without a session bus address there is no bus to ask, so the check ends before trying to
    // connect.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << QStringLiteral("org.freedesktop.secrets");
    // The call blocks for at most 500 ms; no reply, an error reply or a false answer all mean that
    // nothing owns the secret service's name.
    const QDBusMessage answer = bus.call(ask, QDBus::Block, 500);
    return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
           answer.arguments().constFirst().toBool();
}

QString AccountSecrets::filePath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("account-passwords.json"));
}

QHash<QString, QString> AccountSecrets::readFile() const {
    QHash<QString, QString> out;
    QFile file(filePath(folder_));
    // A missing, unreadable or oversized file reads as no passwords, and so does malformed JSON,
    // which yields an empty object.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMostFileBytes) return out;
    const QJsonObject all = QJsonDocument::fromJson(file.read(kMostFileBytes)).object();
    for (auto it = all.begin(); it != all.end(); ++it) out.insert(it.key(), it.value().toString());
    return out;
}

// Written to a new file made 0600 before any byte goes in, then moved over
// the old one.
bool AccountSecrets::writeFile(const QHash<QString, QString>& passwords) const {
    QDir().mkpath(folder_);
    QJsonObject all;
    for (auto it = passwords.begin(); it != passwords.end(); ++it) all.insert(it.key(), it.value());
    const QByteArray bytes = QJsonDocument(all).toJson(QJsonDocument::Compact);
    const QByteArray path = QFile::encodeName(filePath(folder_));
    const QByteArray temp = path + ".new";
    ::unlink(temp.constData());
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // fchmod makes the mode exactly 0600, whatever the umask took from the mode given to open.
    bool ok = ::fchmod(fd, 0600) == 0;
    for (qsizetype at = 0; ok && at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        // A short write goes on from where it stopped; a zero or failed write ends the loop with
        // ok false.
        if (n <= 0) ok = false;
        at += n > 0 ? n : 0;
    }
    // fsync and close run even after a failed write, so the descriptor is always closed, and
    // either one failing also fails the write.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // rename replaces the old file in one step, so a reader finds either the old map or the new
    // one.
    if (ok) ok = ::rename(temp.constData(), path.constData()) == 0;
    if (!ok) ::unlink(temp.constData());
    return ok;
}

void AccountSecrets::read(const QString& key, std::function<void(const QString&)> done) {
    if (where_ == Where::File) {
        done(readFile().value(key));
        return;
    }
    auto* job = new QKeychain::ReadPasswordJob(kService, this);
    job->setAutoDelete(true);
    // With the insecure fallback off, the job fails and does not store the password anywhere else.
    job->setInsecureFallback(false);
    job->setKey(key);
    connect(job, &QKeychain::Job::finished, this, [job, done = std::move(done)] {
        // Any keychain error, a missing key among them, gives an empty string.
        done(job->error() == QKeychain::NoError ? job->textData() : QString());
    });
    job->start();
}

void AccountSecrets::write(const QString& key, const QString& password,
                           std::function<void(bool)> done) {
    if (where_ == Where::File) {
        QHash<QString, QString> all = readFile();
        all.insert(key, password);
        const bool ok = writeFile(all);
        if (done) done(ok);
        return;
    }
    auto* job = new QKeychain::WritePasswordJob(kService, this);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(password);
    connect(job, &QKeychain::Job::finished, this, [job, done = std::move(done)] {
        if (done) done(job->error() == QKeychain::NoError);
    });
    job->start();
}

void AccountSecrets::remove(const QString& key) {
    if (where_ == Where::File) {
        QHash<QString, QString> all = readFile();
        // The file is rewritten only when the key was present; remove reports no outcome with
        // either store.
        if (all.remove(key)) writeFile(all);
        return;
    }
    auto* job = new QKeychain::DeletePasswordJob(kService, this);
    job->setAutoDelete(true);
    job->setKey(key);
    job->start();
}

}  // namespace quorvi
