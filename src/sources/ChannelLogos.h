#pragma once
#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <atomic>
#include <memory>

namespace quorvi {

// The logos of channel rows. A logo is fetched off the window's thread when
// a row being shown asks for it, at most kFetches at once, each at most
// kMaxBytes of at most kMaxPixels, and shown kHeight pixels high (at most
// twice as wide). The fetched files are kept in $XDG_CACHE_HOME/quorvi/logos
// for kMaxAgeDays within kCacheBytes; what failed is not asked for again
// this run. A logo that cannot be had leaves its row as it is.
class ChannelLogos : public QObject {
    Q_OBJECT
  public:
    static constexpr int kFetches = 4;
    static constexpr qint64 kMaxBytes = 512 * 1024;
    static constexpr qint64 kMaxPixels = 2048 * 2048;
    static constexpr int kMaxAgeDays = 7;
    static constexpr qint64 kCacheBytes = 32 * 1024 * 1024;
    static constexpr qint64 kMemoryBytes = 16 * 1024 * 1024;

    // `folder` empty: $XDG_CACHE_HOME/quorvi/logos.
    explicit ChannelLogos(const QString& folder = {}, QObject* parent = nullptr);
    ~ChannelLogos() override;

    // The address a list's tvg-logo is fetched from, resolved against the
    // list's own address; empty for junk and for a local file named by a
    // list from the network (http and https only then).
    static QString address(const QString& tvgLogo, const QUrl& list);

    // The logo at `address`, `height` pixels high, when it is at hand; a
    // null image otherwise, and then it is fetched (once) and `arrived`
    // comes when it is there.
    QImage logo(const QString& address, int height);
    QString folder() const { return folder_; }

  signals:
    void arrived(const QString& address);

  private:
    QString folder_;
    QCache<QString, QImage> logos_;  // by address and height; cost: bytes
    QSet<QString> fetching_;
    QSet<QString> failed_;  // not asked for again this run
    QThreadPool fetches_;
    std::shared_ptr<std::atomic<bool>> cancel_;
};

}  // namespace quorvi
