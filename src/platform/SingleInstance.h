#pragma once
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

namespace quorvi {

// One running program per user. The first start listens on a local socket in
// $XDG_RUNTIME_DIR; a later start hands its arguments over to it and ends.
class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // $XDG_RUNTIME_DIR/quorvi.socket, or a private folder of the user's
    // under the temporary folder when there is no runtime folder.
    static QString socketPath();

    enum class HandOver {
        Taken,          // the running program took them: this start ends
        NobodyListens,  // no program runs: this start is the one
        NoAnswer,       // a program listens but did not take them within 2 s
    };
    // Hands `arguments` to a program listening at `path`. Needs no
    // QCoreApplication: it is the first thing the program does. Waits at most
    // about two seconds.
    static HandOver handOver(const QString& path, const QStringList& arguments);

    // The program's own arguments (argv[1..] without options), local paths
    // made absolute so that another program can open them.
    static QStringList arguments(int argc, char** argv);

    explicit SingleInstance(const QString& path, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Listens at the path; a socket left by a program that is gone is
    // removed first, never one a program still listens on. False when
    // listening failed.
    bool listen();

  signals:
    // Another start handed these over (possibly none).
    void argumentsReceived(const QStringList& arguments);

  private:
    void accept();

    QString path_;
    QLocalServer server_;
};

}  // namespace quorvi
