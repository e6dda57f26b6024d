#include "guide/GuideDownload.h"

#include <curl/curl.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "platform/CurlGlobal.h"

namespace quorvi {

namespace {

struct Sink {
    QFile* file = nullptr;
    qint64 written = 0;
    qint64 max = 0;
    bool tooBig = false;
    bool writeFailed = false;
    const std::atomic<bool>* cancel = nullptr;
};

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* sink = static_cast<Sink*>(user);
    return sink->cancel && sink->cancel->load() ? 1 : 0;
}

size_t write(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const qint64 n = qint64(size * count);
    if (sink->written + n > sink->max) {
        sink->tooBig = true;
        return 0;  // aborts the transfer
    }
    if (sink->file->write(data, n) != n) {
        sink->writeFailed = true;
        return 0;
    }
    sink->written += n;
    return size_t(n);
}

}  // namespace

QString guideDownloadFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/quorvi/guides");
}

DownloadedGuide downloadGuide(const QUrl& address, const QString& folder, qint64 maxBytes,
                              std::shared_ptr<const std::atomic<bool>> cancel) {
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
    initCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl) {
        out.problem = QStringLiteral("节目指南下载失败。");
        return out;
    }
    Sink sink;
    sink.file = &file;
    sink.max = maxBytes;
    sink.cancel = cancel.get();
    // No time limit for the whole of a big guide; a stalled one is given up.
    setCommonCurlOptions(curl, address.toEncoded(), 10000L, 0L, 30L);
    // The bytes are kept as sent: a compressed guide stays compressed on disk
    // and is inflated while it is read.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBytes));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    file.flush();
    const bool cancelled = cancel && cancel->load();
    if (sink.tooBig || rc == CURLE_FILESIZE_EXCEEDED) {
        out.problem = QStringLiteral("节目指南超过 %1 MB，未导入。").arg(maxBytes / (1024 * 1024));
        return out;
    }
    if (cancelled || sink.writeFailed) {
        out.problem = sink.writeFailed ? QStringLiteral("无法保存下载的节目指南。")
                                       : QStringLiteral("节目指南下载已取消。");
        return out;
    }
    if (status >= 400) {
        out.problem = QStringLiteral("节目指南下载失败（HTTP %1）。").arg(status);
        return out;
    }
    if (rc != CURLE_OK && sink.written == 0) {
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
