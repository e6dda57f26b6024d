#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

namespace quorvi {

// Where the passwords of provider accounts are kept: the desktop's secret
// store (Secret Service, through QtKeychain) when one runs, else a file in
// the user's data folder that only the user may read (0600). Without a
// session bus the file is chosen at once; the bus is asked for the secret
// store with a short bound.
class AccountSecrets : public QObject {
    Q_OBJECT
  public:
    enum class Where { SecretService, File };
    enum class Choice { Auto, FileOnly };

    // `folder`: the user's data folder (the fallback file's place).
    explicit AccountSecrets(const QString& folder, Choice choice = Choice::Auto,
                            QObject* parent = nullptr);

    Where where() const { return where_; }
    // A short text for the account dialog: where a password is kept.
    QString whereText() const;

    // The password kept for `key`; `done` gets an empty text when none is
    // kept. A file's answer comes at once, the secret store's later.
    void read(const QString& key, std::function<void(const QString&)> done);
    // Keeps `password` for `key`; `done` (may be empty) says whether it was kept.
    void write(const QString& key, const QString& password, std::function<void(bool)> done = {});
    void remove(const QString& key);

    // Whether a Secret Service answers on the session bus (false at once
    // without a session bus).
    static bool secretServiceRuns();

    // The fallback file's path in `folder`.
    static QString filePath(const QString& folder);

  private:
    QHash<QString, QString> readFile() const;
    bool writeFile(const QHash<QString, QString>& passwords) const;

    QString folder_;
    Where where_ = Where::File;
};

}  // namespace quorvi
