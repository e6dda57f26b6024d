#pragma once
#include <QByteArray>

namespace quorvi {

// Sets libcurl's global state up once per process, before the first transfer.
void initCurlOnce();

// The options every transfer of the program sets on an easy handle (a
// CURL*): the address (already encoded), http and https only (redirects
// too, at most 5), no signals, the program's user agent, a bounded connect
// and, when `totalMs` is not 0, a bounded whole transfer. `lowSpeedSeconds`
// (when not 0) gives up a transfer that stalls that long.
void setCommonCurlOptions(void* curl, const QByteArray& address, long connectMs, long totalMs,
                          long lowSpeedSeconds = 0);

}  // namespace quorvi
