/*
 * Gets channel logos as scaled images for the window's thread. logo() looks in an in-memory cache
 * keyed by address and height; on a miss it queues a background job that runs logoBytes (a local
 * file, a fresh disk copy, or an HTTP fetch then kept on disk) and decoded. When the job finishes,
 * the image goes into the cache and `arrived` is emitted, or the key is marked failed. The shared
 * cancel flag lets the destructor stop transfers still running, and the constructor queues one job
 * that trims the disk folder.
 */
#include "sources/ChannelLogos.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

#include "platform/BackgroundWork.h"
#include "platform/CurlGlobal.h"
#include "platform/Http.h"
#include "platform/RegularFile.h"

namespace quorvi {

namespace {

// "http:foo" has no host and so does not count as web.
bool isWeb(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// The bytes of a logo: the kept file while it is young enough, else fetched
// (and kept). Empty when it cannot be had.
QByteArray logoBytes(const QString& address, const QString& folder,
                     const std::shared_ptr<std::atomic<bool>>& cancel) {
    const QUrl url(address);
    // Local files are read in place and never copied to the folder; a file above kMaxBytes gives
    // empty bytes rather than a cut-off picture.
    if (url.isLocalFile()) {
        QFile file;
        if (openRegularFile(file, url.toLocalFile()) != FileOpen::Opened ||
            file.size() > ChannelLogos::kMaxBytes)
            return {};
        return file.read(ChannelLogos::kMaxBytes);
    }
    // A kept copy is named by the SHA-1 hex of its address, so every address maps to one plain
    // file name whatever characters the address holds.
    const QString kept =
        folder + QLatin1Char('/') +
        QString::fromLatin1(
            QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex());
    const QFileInfo info(kept);
    // daysTo counts calendar days, so with kMaxAgeDays 7 a copy from six days ago is used; an
    // older or unreadable copy is fetched again.
    if (info.exists() &&
        info.lastModified().daysTo(QDateTime::currentDateTime()) < ChannelLogos::kMaxAgeDays) {
        QFile file(kept);
        if (file.open(QIODevice::ReadOnly)) return file.read(ChannelLogos::kMaxBytes);
    }
    QByteArray body;
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    CurlTransfer transfer;
    transfer.address = CurlHttp::wireAddress(address);
    transfer.connectMs = 5000;
    transfer.totalMs = 15000;
    transfer.maxBytes = ChannelLogos::kMaxBytes;
    transfer.cancel = cancel.get();
    const CurlTransferResult result = transferInto(buffer, transfer);
    // A transfer error, a status other than 200 or an empty body gives empty bytes and writes
    // nothing, so an older kept copy stays as it was.
    if (result.code != 0 || result.status != 200 || body.isEmpty()) return {};
    if (QDir().mkpath(folder)) {
        QSaveFile file(kept);
        // QSaveFile replaces the kept file only when the whole body was written; otherwise commit
        // is skipped and the previous file remains.
        if (file.open(QIODevice::WriteOnly) && file.write(body) == body.size()) file.commit();
    }
    return body;
}

// A picture `height` high and at most twice as wide; null when the bytes
// are no picture or a picture too large.
QImage decoded(const QByteArray& bytes, int height) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size comes from the image header without decoding pixels, so an oversized picture is
    // refused before its memory is taken.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() ||
        qint64(size.width()) * size.height() > ChannelLogos::kMaxPixels)
        return {};
    // Fits the picture in a box 2h wide and h high, keeping its shape: at height 32, a 400x100
    // logo becomes 64x16 and a 100x100 one 32x32.
    reader.setScaledSize(size.scaled(QSize(2 * height, height), Qt::KeepAspectRatio));
    return reader.read();
}

// Keeps the folder within its bytes: the oldest files go first.
void trimFolder(const QString& folder) {
    // Sizes are summed from newest to oldest; once the running total passes kCacheBytes, that file
    // and every older one are removed, however small.
    QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Time);  // newest first
    qint64 total = 0;
    for (const QFileInfo& f : files) {
        total += f.size();
        if (total > ChannelLogos::kCacheBytes) QFile::remove(f.filePath());
    }
}

}  // namespace

ChannelLogos::ChannelLogos(const QString& folder, QObject* parent)
    : QObject(parent),
      folder_(folder.isEmpty()
                  ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                        QStringLiteral("/quorvi/logos")
                  : folder),
      logos_(kMemoryBytes),
      cancel_(std::make_shared<std::atomic<bool>>(false)) {
    fetches_.setMaxThreadCount(kFetches);
    // The trim runs on the fetch pool, so it may overlap the first fetches.
    fetches_.start([folder = folder_] { trimFolder(folder); });
}

ChannelLogos::~ChannelLogos() {
    // The flag is set first so transfers already running can stop; clear drops queued jobs that
    // have not begun, and waitForDone blocks until the running ones return.
    cancel_->store(true);
    fetches_.clear();
    fetches_.waitForDone();
}

QString ChannelLogos::address(const QString& tvgLogo, const QUrl& list) {
    const QString written = tvgLogo.trimmed();
    // Junk lists carry (" :", "-") names nothing.
    if (std::none_of(written.cbegin(), written.cend(),
                     [](QChar c) { return c.isLetterOrNumber(); }))
        return {};
    const QUrl url = list.resolved(QUrl(written));
    if (!url.isValid()) return {};
    if (isWeb(url)) return url.toString();
    // A local picture only from a local list.
    if (url.isLocalFile() && list.isLocalFile()) return url.toString();
    return {};
}

QImage ChannelLogos::logo(const QString& address, int height) {
    if (address.isEmpty() || height <= 0) return {};
    // Address and height are joined with a newline, so each height asked for is decoded and cached
    // apart.
    const QString key = address + QLatin1Char('\n') + QString::number(height);
    if (const QImage* kept = logos_.object(key)) return *kept;
    // A key in flight or failed returns null at once without queueing again; nothing here clears
    // failed_.
    if (fetching_.contains(key) || failed_.contains(key)) return {};
    fetching_.insert(key);
    runInBackground(
        fetches_, this,
        [address, height, folder = folder_, cancel = cancel_] {
            return decoded(logoBytes(address, folder, cancel), height);
        },
        [this, address, key](const QImage& image) {
            // The in-flight mark is cleared first, so the key ends up either in failed_ or in the
            // cache.
            fetching_.remove(key);
            if (image.isNull()) {
                failed_.insert(key);
                return;
            }
            // The cache owns the new copy at its byte size as cost and evicts past kMemoryBytes;
            // `arrived` lets rows ask again and find it.
            logos_.insert(key, new QImage(image), qsizetype(image.sizeInBytes()));
            emit arrived(address);
        });
    return {};
}

}  // namespace quorvi
