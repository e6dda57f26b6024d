#pragma once
// What the tests of the P2P player's BitTorrent side share: private
// configuration and download folders (loopback only) and a player instance.

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <memory>
#include <utility>

#include "PlayerTestSupport.h"
#include "controls/Component.h"

namespace quorvi::test {

// The player's configuration and cache folders, private to one test.
class P2pHome {
  public:
    // The metadata of a film on loopback comes within a second; the time
    // allowed is generous so that a loaded machine does not fail a film.
    explicit P2pHome(int metadataTimeoutS = 15, qint64 cacheLimitMiB = 10240) {
        saved_ = {qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_CACHE_HOME")};
        QDir().mkpath(dir_.filePath(QStringLiteral("config/quorvi")));
        QFile conf(dir_.filePath(QStringLiteral("config/quorvi/quorvi.conf")));
        if (conf.open(QIODevice::WriteOnly))
            conf.write(
                "[p2p]\ndht=false\nlocalDiscovery=false\ntrackers=false\n"
                "portMapping=false\nlisten=127.0.0.1:0\nmetadataTimeoutS=" +
                QByteArray::number(metadataTimeoutS) +
                "\nstallTimeoutS=10\ncacheLimitMiB=" + QByteArray::number(cacheLimitMiB) + "\n");
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CACHE_HOME", dir_.filePath(QStringLiteral("cache")).toUtf8());
    }
    ~P2pHome() {
        qputenv("XDG_CONFIG_HOME", saved_.first);
        qputenv("XDG_CACHE_HOME", saved_.second);
    }
    QString downloads() const { return dir_.filePath(QStringLiteral("cache/quorvi/p2p")); }
    QString path(const QString& name) const { return dir_.filePath(name); }

  private:
    QTemporaryDir dir_;
    std::pair<QByteArray, QByteArray> saved_;
};

// One P2P player module instance in a host widget.
class P2pRig {
  public:
    // With `video`, the host is shown (a picture is made under a real X server).
    explicit P2pRig(bool video = false) {
        testPlayerOptions();  // no sound device
        loaded = loadP2pModule(library_, module_);
        if (!loaded) return;
        host_ = std::make_unique<QWidget>();
        host_->setGeometry(40, 40, 480, 270);
        if (video) {
            host_->show();
            waitUntil([&] { return host_->isVisible(); }, 5000);
        }
        instance_ = module_->create(host_.get());
        p_ = instance_.dispatch;
    }
    ~P2pRig() {
        instance_ = {};
        p_.reset();
        host_.reset();
    }
    int get(const char* member) const { return p_->get(QString::fromLatin1(member)).toInt(); }
    QString text(const char* member) const {
        return p_->get(QString::fromLatin1(member)).toString();
    }
    void open(const QString& address) {
        p_->put(QStringLiteral("URL"), address);
        p_->call(QStringLiteral("play"));
    }
    // A file chosen through the local-file command.
    void openLocal(const QString& path) {
        p_->put(QStringLiteral("LocalFile"), path);
        p_->call(QStringLiteral("play"));
    }
    // On failure it tells where the player stood.
    ::testing::AssertionResult waitForState(int state, int timeoutMs = 20000) const {
        if (waitUntil([&] { return get("PlayState") == state; }, timeoutMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "state " << get("PlayState") << " after " << timeoutMs << " ms, share "
               << get("get_DownPercent") << " %, position " << get("Currentpos") << " s of "
               << get("Duration") << " s";
    }
    QWidget* host() const { return host_.get(); }
    void call(const char* member) { p_->call(QString::fromLatin1(member)); }
    void put(const char* member, const QVariant& v) { p_->put(QString::fromLatin1(member), v); }

    ::testing::AssertionResult loaded = ::testing::AssertionFailure();

  private:
    QLibrary library_;
    const QuorviComponentModule* module_ = nullptr;
    std::unique_ptr<QWidget> host_;
    ComponentInstance instance_;
    DispatchPtr p_;
};

}  // namespace quorvi::test
