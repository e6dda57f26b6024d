#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace quorvi::test {

// One blocking HTTP request for site tests (libcurl, bounded).
struct Fetched {
    int curlCode = 0;  // CURLE_OK, or why the transfer failed
    long status = 0;
    QByteArray body;
    int pieces = 0;  // how many separate deliveries the body came in
    QList<std::pair<QByteArray, QByteArray>> headers;  // names lower-cased
    QByteArray header(const QByteArray& name) const;
};

Fetched fetch(const QString& url, const QList<QByteArray>& requestHeaders = {}, bool head = false,
              int timeoutMs = 15000);

// Sends raw bytes on a fresh connection and returns what comes back (bounded).
QByteArray rawRequest(int port, const QByteArray& bytes, int timeoutMs = 3000);

}  // namespace quorvi::test
