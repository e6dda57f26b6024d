#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace quorvi::test {

// The demo seeder (build/bin/quorvi-seeder) sharing the generated site's
// films over BitTorrent on a free loopback port, optionally held to an upload
// rate. It stops when the object goes (or at stop()).
class DemoSeeder {
  public:
    explicit DemoSeeder(int uploadKiBps = 0);
    ~DemoSeeder();
    DemoSeeder(const DemoSeeder&) = delete;
    DemoSeeder& operator=(const DemoSeeder&) = delete;

    bool isRunning() const;
    int port() const { return port_; }
    QString error() const { return error_; }
    void stop();
    // A magnet of a film of the site ("storm.mp4") naming only this seeder.
    QString magnet(const QString& film) const;
    // The film's info-hash in hex, from the generated site.
    static QString infoHash(const QString& film);

  private:
    QString error_;
    int port_ = 0;
    std::unique_ptr<QProcess> process_;
};

// The demo publisher site (build/bin/quorvi-site) running on a free loopback
// port for one test, over a given root folder or over the generated site.
// The server stops when the object goes.
class DemoSite {
  public:
    // Whether the test fault modes under "/_fault/" answer (quorvi-site --faults).
    enum Faults { NoFaults, WithFaults };
    // Serves the generated demo site (generated on first use, then cached).
    explicit DemoSite(Faults faults = NoFaults);
    // Serves `root`.
    explicit DemoSite(const QString& root, Faults faults = NoFaults);
    // Serves the generated site, its magnets naming `seeder`.
    explicit DemoSite(const DemoSeeder& seeder, Faults faults = NoFaults);
    ~DemoSite();
    DemoSite(const DemoSite&) = delete;
    DemoSite& operator=(const DemoSite&) = delete;

    bool isRunning() const;
    int port() const { return port_; }
    QString root() const { return root_; }
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    // baseUrl() + path ("/最新.txt"), path as given (not encoded).
    QString url(const QString& path) const { return baseUrl() + path; }
    // The server's own access log: one "METHOD PATH STATUS" line per request.
    QString accessLogFile() const;
    QStringList accessLog() const;
    // Waits (processing events) until a logged request's path starts with
    // `pathPrefix`; false after `timeoutMs`.
    bool waitForLog(const QString& pathPrefix, int timeoutMs = 5000) const;
    // Why the server did not start, when it did not.
    QString error() const { return error_; }

    // The generated site's root under the build tree, generated when missing
    // or older than its generator. Empty (and `generationError()` says why)
    // when generation failed.
    static QString generatedRoot();
    static QString generationError();

  private:
    void start();

    QString root_;
    Faults faults_ = NoFaults;
    int seederPort_ = 0;
    QString error_;
    int port_ = 0;
    std::unique_ptr<QTemporaryDir> logDir_;
    std::unique_ptr<QProcess> process_;
};

}  // namespace quorvi::test
