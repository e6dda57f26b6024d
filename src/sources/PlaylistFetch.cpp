/*
 * Reads a channel list's bytes and turns typed text into the address to read. fetchPlaylist picks
 * the reader by scheme: http and https go through transferInto into a buffer over the result's
 * body, a local file goes through openRegularFile and a bounded read, and any other scheme gets a
 * fixed problem. A failure shows only as a non-empty problem with an empty body, so callers test
 * ok() before parsing.
 */
#include "sources/PlaylistFetch.h"

#include <curl/curl.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/CurlGlobal.h"
#include "platform/RegularFile.h"

namespace quorvi {

namespace {

QString tooBigText() {
    return QStringLiteral("频道列表超过 64 MB，未载入");
}

FetchedPlaylist fetchHttp(const QUrl& address, qint64 maxBytes, const std::atomic<bool>* cancel) {
    FetchedPlaylist out;
    QBuffer body(&out.body);
    body.open(QIODevice::WriteOnly);
    // A big list may take a while; a stalled one is given up.
    const CurlTransferResult sent = transferInto(
        body, {address.toEncoded(), 5000L, 120000L, 20L, maxBytes, cancel, /*decode=*/true});
    const CURLcode rc = CURLcode(sent.code);
    // Size is tested before the timeout and the other curl codes, so a transfer stopped for size
    // is reported as too big whatever code it ended with. The HTTP status is looked at only after
    // a clean transfer.
    if (rc == CURLE_FAILED_INIT)
        out.problem = QStringLiteral("频道列表下载失败");
    else if (sent.tooBig)
        out.problem = tooBigText();
    else if (rc == CURLE_OPERATION_TIMEDOUT)
        out.problem = QStringLiteral("频道列表下载超时");
    else if (rc != CURLE_OK)
        out.problem = QStringLiteral("无法连接频道列表的地址");
    else if (sent.status >= 400)
        out.problem = QStringLiteral("频道列表下载失败（HTTP %1）").arg(sent.status);
    // A failed or oversized transfer may leave part of a body or an error page in the buffer.
    // Clearing it keeps that text from reaching the parser.
    if (!out.ok()) out.body.clear();
    return out;
}

FetchedPlaylist readFile(const QString& path, qint64 maxBytes) {
    FetchedPlaylist out;
    QFile file;
    if (const FileOpen opened = openRegularFile(file, path); opened != FileOpen::Opened) {
        out.problem = opened == FileOpen::NotRegular
                          ? QStringLiteral("频道列表不是普通文件，未读取")
                          : QStringLiteral("无法打开频道列表文件");
        return out;
    }
    if (file.size() > maxBytes) {
        out.problem = tooBigText();
        return out;
    }
    // Reading one byte past the limit catches a file that grew after the size check: with a limit
    // of 10, reading 11 bytes means it is refused.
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

bool isNetworkAddress(const QString& address) {
    const QUrl url(address.trimmed());
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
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
    // A drive letter parses as a one-letter scheme, so "c:\lists\a.m3u" falls through to the path
    // case. A relative path is made absolute against the current directory.
    if (!scheme.isEmpty() && scheme.size() > 1) return {};  // another scheme ("c:" is a path)
    return QUrl::fromLocalFile(QFileInfo(QDir::current(), t).absoluteFilePath());
}

}  // namespace quorvi
