/*
 * Runs the demo site and seeder helper programs as child processes on loopback ports the helpers
 * pick, and generates the demo site's files on demand. Each DemoSite constructor settles a root
 * (generatedRoot for the generated site) and calls start, which launches quorvi-site with port 0
 * and reads back the port the helper prints first; DemoSeeder does the same for quorvi-seeder, and
 * a DemoSite built with a seeder passes that seeder's port on. generatedRoot reruns make-site when
 * its stamp is older than any generator .py file, serialised by a mutex within one program and a
 * lock file across programs. Failure text is kept in a function-local static that generationError
 * reads, and destructors terminate the children, killing them after a timeout.
 */
#include "support/DemoSite.h"

#include <sys/prctl.h>

#include <signal.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>

#include "support/BuildPaths.h"
#include "support/TestServices.h"

namespace quorvi::test {

namespace {

// One text shared by every caller in the program; it is written only when generation fails.
QString& lastGenerationError() {
    static QString e;
    return e;
}

// The newest modification time among the generator's own files.
QDateTime generatorTime(const QString& siteSource) {
    QDateTime newest;
    QDirIterator it(siteSource, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        // Only the generator's .py files decide whether the site is out of date.
        if (f.suffix() != QLatin1String("py")) continue;
        if (!newest.isValid() || f.lastModified() > newest) newest = f.lastModified();
    }
    return newest;
}

}  // namespace

// Without a root, error_ is set and no process starts, so isRunning stays false.
DemoSite::DemoSite(Faults faults) : root_(generatedRoot()), faults_(faults) {
    if (root_.isEmpty()) {
        error_ = QStringLiteral("no generated site: ") + generationError();
        return;
    }
    start();
}

// A given root is served as is; nothing is generated.
DemoSite::DemoSite(const QString& root, Faults faults) : root_(root), faults_(faults) {
    start();
}

DemoSite::DemoSite(const DemoSeeder& seeder, Faults faults)
    : root_(generatedRoot()), faults_(faults), seederPort_(seeder.port()) {
    if (root_.isEmpty()) {
        error_ = QStringLiteral("no generated site: ") + generationError();
        return;
    }
    start();
}

namespace {

// Starts a helper program that prints "PORT <n>" first; 0 when it did not.
int startWithPort(QProcess& process, const QString& program, const QStringList& args,
                  QString& error) {
    process.setProgram(program);
    process.setArguments(args);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The helper goes with the test program even when the test crashes.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process.start();
    if (!process.waitForStarted(5000)) {
        error = QStringLiteral("cannot start ") + program + QStringLiteral(": ") +
                process.errorString();
        return 0;
    }
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    // Output is read until a whole line arrives, 10 s pass, or the helper exits, waiting at most
    // 200 ms per round.
    while (!out.contains('\n') && clock.elapsed() < 10000 && process.state() == QProcess::Running) {
        process.waitForReadyRead(200);
        out += process.readAllStandardOutput();
    }
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    // Only the first line counts: "PORT 43121" gives mid(5) "43121" and port 43121, while any
    // other line or a non-number gives 0.
    const int port = line.startsWith("PORT ") ? line.mid(5).toInt() : 0;
    if (port <= 0) error = program + QStringLiteral(" did not report its port");
    return port;
}

void stopProcess(QProcess* process) {
    if (!process || process->state() == QProcess::NotRunning) return;
    // terminate asks politely with SIGTERM; the helper is killed only if it has not finished
    // within 5 s.
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(2000);
    }
}

}  // namespace

DemoSeeder::DemoSeeder(int uploadKiBps) {
    const QString root = DemoSite::generatedRoot();
    if (root.isEmpty()) {
        error_ = QStringLiteral("no generated site: ") + DemoSite::generationError();
        return;
    }
    process_ = std::make_unique<QProcess>();
    // Port 0 lets the seeder pick a free port, which startWithPort then reads from its first line.
    QStringList args = {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--root"),
                        root};
    // The upload limit is passed only when positive; 0 means no limit.
    if (uploadKiBps > 0) args << QStringLiteral("--upload-kib") << QString::number(uploadKiBps);
    port_ = startWithPort(*process_, binDir() + QStringLiteral("/quorvi-seeder"), args, error_);
}

DemoSeeder::~DemoSeeder() {
    stop();
}

void DemoSeeder::stop() {
    stopProcess(process_.get());
}

bool DemoSeeder::isRunning() const {
    return process_ && process_->state() == QProcess::Running && port_ > 0;
}

QString DemoSeeder::infoHash(const QString& film) {
    // The info-hash is the SHA-1 of the film's .info file bytes in hex; it is empty when that file
    // cannot be opened.
    QFile f(DemoSite::generatedRoot() + QStringLiteral("/p2p/") + film + QStringLiteral(".info"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(
        QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex());
}

QString DemoSeeder::magnet(const QString& film) const {
    return QStringLiteral("magnet:?xt=urn:btih:%1&dn=%2&x.pe=127.0.0.1:%3")
        .arg(infoHash(film), film)
        .arg(port_);
}

DemoSite::~DemoSite() {
    stopProcess(process_.get());
}

void DemoSite::start() {
    // The log folder must exist before the arguments are built, since accessLogFile() reads
    // logDir_.
    logDir_ = std::make_unique<QTemporaryDir>();
    process_ = std::make_unique<QProcess>();
    QStringList args = {QStringLiteral("--port"), QStringLiteral("0"),
                        QStringLiteral("--root"), root_,
                        QStringLiteral("--log"),  accessLogFile()};
    if (faults_ == WithFaults) args << QStringLiteral("--faults");
    if (seederPort_ > 0) args << QStringLiteral("--seeder-port") << QString::number(seederPort_);
    port_ = startWithPort(*process_, binDir() + QStringLiteral("/quorvi-site"), args, error_);
}

bool DemoSite::isRunning() const {
    return process_ && process_->state() == QProcess::Running && port_ > 0;
}

QString DemoSite::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

QString DemoSite::accessLogFile() const {
    // Empty when start() never ran because the constructor returned early.
    return logDir_ ? logDir_->filePath(QStringLiteral("access.log")) : QString();
}

QStringList DemoSite::accessLog() const {
    QFile f(accessLogFile());
    if (!f.open(QIODevice::ReadOnly)) return {};
    // A log not yet written reads as no lines.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool DemoSite::waitForLog(const QString& pathPrefix, int timeoutMs) const {
    return waitUntil(
        [&] {
            for (const QString& line : accessLog()) {
                // A line "GET /p2p/x 200" has its first space at 3 and its last at 10, so mid(4,
                // 6) gives the path "/p2p/x"; lines without two separate spaces are skipped.
                const int a = line.indexOf(QLatin1Char(' '));
                const int b = line.lastIndexOf(QLatin1Char(' '));
                if (a < 0 || b <= a) continue;
                if (line.mid(a + 1, b - a - 1).startsWith(pathPrefix)) return true;
            }
            return false;
        },
        timeoutMs);
}

QString DemoSite::generationError() {
    return lastGenerationError();
}

QString DemoSite::generatedRoot() {
    // The mutex serialises threads of one program, and the lock file below serialises separate
    // test programs.
    static QMutex mutex;
    QMutexLocker locker(&mutex);
    const QString siteDir = buildDir() + QStringLiteral("/site");
    const QString root = siteDir + QStringLiteral("/root");
    const QString stamp = root + QStringLiteral("/.generated");
    const QString source = sourceDir() + QStringLiteral("/site/generator");
    auto upToDate = [&] {
        const QFileInfo s(stamp);
        return s.exists() && s.lastModified() >= generatorTime(source);
    };
    // The common case returns without taking the lock.
    if (upToDate()) return root;

    QDir().mkpath(siteDir);
    // Several test programs may ask at once: one generates, the others wait.
    QLockFile lock(siteDir + QStringLiteral("/.generate.lock"));
    // A lock is stale after 200 s, longer than the 180 s wait and the 170 s generation, so only
    // the lock of a holder that died is taken over.
    lock.setStaleLockTime(200000);
    if (!lock.tryLock(180000)) {
        lastGenerationError() = QStringLiteral("timed out waiting for another generator");
        return {};
    }
    // Another program may have generated the site while this one waited for the lock.
    if (upToDate()) return root;
    QProcess gen;
    gen.setProcessChannelMode(QProcess::MergedChannels);
    gen.start(sourceDir() + QStringLiteral("/scripts/make-site"), {buildDir()});
    const bool finished = gen.waitForFinished(170000);
    // Merged output is kept so a failure can report what make-site printed.
    const QByteArray output = gen.readAll();
    if (!finished || gen.exitStatus() != QProcess::NormalExit || gen.exitCode() != 0) {
        if (!finished) gen.kill();
        lastGenerationError() = QStringLiteral("make-site failed: ") + QString::fromUtf8(output);
        return {};
    }
    // The run must also leave a stamp at least as new as the generator, or the root is not handed
    // out.
    return upToDate() ? root : QString();
}

}  // namespace quorvi::test
