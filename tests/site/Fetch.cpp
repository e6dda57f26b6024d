/*
 * Makes one blocking libcurl transfer per fetch() call, with a time limit. Two callbacks collect
 * the body pieces and the response headers into a Fetched. rawRequest writes bytes on a plain TCP
 * socket and reads back until the end of the headers.
 */
#include "Fetch.h"

#include <curl/curl.h>

#include <QTcpSocket>
#include <QUrl>

#include "platform/Http.h"

namespace quorvi::test {

// Searches linearly against the lower-cased name, because onHeader stores names lower-cased. The
// first match wins, and an absent header gives an empty array.
QByteArray Fetched::header(const QByteArray& name) const {
    for (const auto& [k, v] : headers) {
        if (k == name.toLower()) return v;
    }
    return {};
}

namespace {

// Each call is one delivery from curl, so `pieces` shows whether a slow body arrived in parts.
// Returning the full size tells curl that every byte was taken, and any other value would abort
// the transfer.
size_t onBody(char* data, size_t size, size_t n, void* user) {
    auto* out = static_cast<Fetched*>(user);
    out->body.append(data, static_cast<qsizetype>(size * n));
    ++out->pieces;
    return size * n;
}

// Called for every header line, including the status line and the closing blank line. Lines with
// no colon, or with a colon at position 0, are dropped.
size_t onHeader(char* data, size_t size, size_t n, void* user) {
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * n)).trimmed();
    const int colon = line.indexOf(':');
    if (colon > 0) {
        static_cast<Fetched*>(user)->headers.append(
            {line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    return size * n;
}

}  // namespace

Fetched fetch(const QString& url, const QList<QByteArray>& requestHeaders, bool head,
              int timeoutMs) {
    Fetched out;
    CURL* curl = curl_easy_init();
    const QByteArray address = CurlHttp::wireAddress(url);
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    // Keeps "/../" segments in the path as given, so the server sees them and can answer 403.
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &out);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_NOBODY, head ? 1L : 0L);
    // Stops curl from using signals for its timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_slist* list = nullptr;
    for (const QByteArray& h : requestHeaders) list = curl_slist_append(list, h.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    out.curlCode = curl_easy_perform(curl);
    // Read even after a failed transfer. It stays 0 when no response line arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.status);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return out;
}

// Returns an empty array if the connection fails. Otherwise it reads until "\r\n\r\n" appears or a
// wait times out, so the answer may also hold the start of a body.
QByteArray rawRequest(int port, const QByteArray& bytes, int timeoutMs) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    if (!socket.waitForConnected(timeoutMs)) return {};
    socket.write(bytes);
    socket.waitForBytesWritten(timeoutMs);
    QByteArray answer;
    while (socket.waitForReadyRead(timeoutMs)) {
        answer += socket.readAll();
        if (answer.contains("\r\n\r\n")) break;
    }
    return answer;
}

}  // namespace quorvi::test
