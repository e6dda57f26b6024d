#include "support/DemoSite.h"

#include <sys/prctl.h>

#include <signal.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>

#include "support/TestServices.h"

namespace quorvi::test {

namespace {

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
        if (f.suffix() != QLatin1String("py")) continue;
        if (!newest.isValid() || f.lastModified() > newest) newest = f.lastModified();
    }
    return newest;
}

}  // namespace

DemoSite::DemoSite(Faults faults) : root_(generatedRoot()), faults_(faults) {
    if (root_.isEmpty()) {
        error_ = QStringLiteral("no generated site: ") + generationError();
        return;
    }
    start();
}

DemoSite::DemoSite(const QString& root, Faults faults) : root_(root), faults_(faults) {
    start();
}

DemoSite::~DemoSite() {
    if (!process_) return;
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(5000)) {
            process_->kill();
            process_->waitForFinished(2000);
        }
    }
}

void DemoSite::start() {
    logDir_ = std::make_unique<QTemporaryDir>();
    process_ = std::make_unique<QProcess>();
    process_->setProgram(QStringLiteral(QUORVI_BIN_DIR "/quorvi-site"));
    QStringList args = {QStringLiteral("--port"), QStringLiteral("0"),
                        QStringLiteral("--root"), root_,
                        QStringLiteral("--log"),  accessLogFile()};
    if (faults_ == WithFaults) args << QStringLiteral("--faults");
    process_->setArguments(args);
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The server goes with the test program even when the test crashes.
    process_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_->start();
    if (!process_->waitForStarted(5000)) {
        error_ = QStringLiteral("cannot start quorvi-site: ") + process_->errorString();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    while (!out.contains('\n') && clock.elapsed() < 10000 &&
           process_->state() == QProcess::Running) {
        process_->waitForReadyRead(200);
        out += process_->readAllStandardOutput();
    }
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (line.startsWith("PORT ")) port_ = line.mid(5).toInt();
    if (port_ <= 0) error_ = QStringLiteral("quorvi-site did not report its port");
}

bool DemoSite::isRunning() const {
    return process_ && process_->state() == QProcess::Running && port_ > 0;
}

QString DemoSite::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

QString DemoSite::accessLogFile() const {
    return logDir_ ? logDir_->filePath(QStringLiteral("access.log")) : QString();
}

QStringList DemoSite::accessLog() const {
    QFile f(accessLogFile());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool DemoSite::waitForLog(const QString& pathPrefix, int timeoutMs) const {
    return waitUntil(
        [&] {
            for (const QString& line : accessLog()) {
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
    static QMutex mutex;
    QMutexLocker locker(&mutex);
    const QString siteDir = QStringLiteral(QUORVI_BUILD_DIR "/site");
    const QString root = siteDir + QStringLiteral("/root");
    const QString stamp = root + QStringLiteral("/.generated");
    const QString source = QStringLiteral(QUORVI_SOURCE_DIR "/site/generator");
    auto upToDate = [&] {
        const QFileInfo s(stamp);
        return s.exists() && s.lastModified() >= generatorTime(source);
    };
    if (upToDate()) return root;

    QDir().mkpath(siteDir);
    // Several test programs may ask at once: one generates, the others wait.
    QLockFile lock(siteDir + QStringLiteral("/.generate.lock"));
    lock.setStaleLockTime(200000);
    if (!lock.tryLock(180000)) {
        lastGenerationError() = QStringLiteral("timed out waiting for another generator");
        return {};
    }
    if (upToDate()) return root;
    QProcess gen;
    gen.setProcessChannelMode(QProcess::MergedChannels);
    gen.start(QStringLiteral(QUORVI_SOURCE_DIR "/scripts/make-site"),
              {QStringLiteral(QUORVI_BUILD_DIR)});
    const bool finished = gen.waitForFinished(170000);
    const QByteArray output = gen.readAll();
    if (!finished || gen.exitStatus() != QProcess::NormalExit || gen.exitCode() != 0) {
        if (!finished) gen.kill();
        lastGenerationError() = QStringLiteral("make-site failed: ") + QString::fromUtf8(output);
        return {};
    }
    return upToDate() ? root : QString();
}

}  // namespace quorvi::test
