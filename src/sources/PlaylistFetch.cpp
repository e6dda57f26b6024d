#include "sources/PlaylistFetch.h"

#include <curl/curl.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/CurlGlobal.h"

namespace quorvi {

namespace {

struct Sink {
    QByteArray body;
    qint64 max = 0;
    bool tooBig = false;
    const std::atomic<bool>* cancel = nullptr;
};

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* sink = static_cast<Sink*>(user);
    return sink->cancel && sink->cancel->load() ? 1 : 0;
}

size_t append(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (sink->body.size() + static_cast<qint64>(n) > sink->max) {
        sink->tooBig = true;
        return 0;  // aborts the transfer
    }
    sink->body.append(data, static_cast<qsizetype>(n));
    return n;
}

QString tooBigText() {
    return QStringLiteral("频道列表超过 64 MB，未载入");
}

FetchedPlaylist fetchHttp(const QUrl& address, qint64 maxBytes, const std::atomic<bool>* cancel) {
    initCurlOnce();
    FetchedPlaylist out;
    CURL* curl = curl_easy_init();
    if (!curl) {
        out.problem = QStringLiteral("频道列表下载失败");
        return out;
    }
    Sink sink;
    sink.max = maxBytes;
    sink.cancel = cancel;
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    // A big list may take a while; a stalled one is given up.
    setCommonCurlOptions(curl, address.toEncoded(), 5000L, 120000L, 20L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (sink.tooBig)
        out.problem = tooBigText();
    else if (rc == CURLE_OPERATION_TIMEDOUT)
        out.problem = QStringLiteral("频道列表下载超时");
    else if (rc != CURLE_OK)
        out.problem = QStringLiteral("无法连接频道列表的地址");
    else if (status >= 400)
        out.problem = QStringLiteral("频道列表下载失败（HTTP %1）").arg(status);
    else
        out.body = std::move(sink.body);
    return out;
}

FetchedPlaylist readFile(const QString& path, qint64 maxBytes) {
    FetchedPlaylist out;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        out.problem = QStringLiteral("无法打开频道列表文件");
        return out;
    }
    if (file.size() > maxBytes) {
        out.problem = tooBigText();
        return out;
    }
    out.body = file.read(maxBytes + 1);
    if (out.body.size() > maxBytes) {
        out.body.clear();
        out.problem = tooBigText();
    }
    return out;
}

}  // namespace

FetchedPlaylist fetchPlaylist(const QUrl& address, qint64 maxBytes,
                              std::shared_ptr<const std::atomic<bool>> cancel) {
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return fetchHttp(address, maxBytes, cancel.get());
    if (address.isLocalFile()) return readFile(address.toLocalFile(), maxBytes);
    return {{}, QStringLiteral("只能打开 http/https 地址或本地文件")};
}

QUrl playlistAddressFromInput(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    const QUrl url(t);
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !url.host().isEmpty())
        return url;
    if (scheme == QLatin1String("file")) return url.isLocalFile() ? url : QUrl();
    if (!scheme.isEmpty() && scheme.size() > 1) return {};  // another scheme ("c:" is a path)
    return QUrl::fromLocalFile(QFileInfo(QDir::current(), t).absoluteFilePath());
}

}  // namespace quorvi
