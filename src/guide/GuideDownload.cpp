#include "guide/GuideDownload.h"

#include <curl/curl.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "platform/CurlGlobal.h"

namespace quorvi {

QString guideDownloadFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/quorvi/guides");
}

DownloadedGuide downloadGuide(const QUrl& address, const QString& folder, qint64 maxBytes,
                              std::shared_ptr<const std::atomic<bool>> cancel,
                              const GuideAsk& ask) {
    DownloadedGuide out;
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        out.problem = QStringLiteral("节目指南只能是 http/https 地址或本地文件。");
        return out;
    }
    QTemporaryFile file(folder + QStringLiteral("/guide-XXXXXX"));
    if (!QDir().mkpath(folder) || !file.open()) {
        out.problem = QStringLiteral("无法保存下载的节目指南。");
        return out;
    }
    // No time limit for the whole of a big guide; a stalled one is given up.
    // The bytes are kept as sent: a compressed guide stays compressed on disk
    // and is inflated while it is read.
    CurlTransfer transfer{address.toEncoded(), 10000L, 0L, 30L, maxBytes, cancel.get()};
    transfer.ifNoneMatch = ask.etag.toLatin1();
    transfer.ifModifiedSince = ask.lastModified.toLatin1();
    const CurlTransferResult sent = transferInto(file, transfer);
    file.flush();
    out.etag = QString::fromLatin1(sent.etag);
    out.lastModified = QString::fromLatin1(sent.lastModified);
    const CURLcode rc = CURLcode(sent.code);
    if (rc == CURLE_FAILED_INIT) {
        out.problem = QStringLiteral("节目指南下载失败。");
        return out;
    }
    if (sent.tooBig) {
        out.problem = QStringLiteral("节目指南超过 %1 MB，未导入。").arg(maxBytes / (1024 * 1024));
        return out;
    }
    if (sent.cancelled || sent.writeFailed) {
        out.problem = sent.writeFailed ? QStringLiteral("无法保存下载的节目指南。")
                                       : QStringLiteral("节目指南下载已取消。");
        return out;
    }
    if (rc == CURLE_OK && sent.status == 304) {
        out.unchanged = true;
        return out;
    }
    if (sent.status >= 400) {
        out.problem = QStringLiteral("节目指南下载失败（HTTP %1）。").arg(sent.status);
        return out;
    }
    if (rc != CURLE_OK && sent.written == 0) {
        out.problem = rc == CURLE_OPERATION_TIMEDOUT ? QStringLiteral("节目指南下载超时。")
                                                     : QStringLiteral("无法连接节目指南的地址。");
        return out;
    }
    if (rc != CURLE_OK) out.problem = QStringLiteral("节目指南下载中断。");
    // What came is kept for the import, which reads as much as it can.
    file.setAutoRemove(false);
    out.file = file.fileName();
    return out;
}

}  // namespace quorvi
