#include "platform/CurlGlobal.h"

#include <curl/curl.h>

#include <mutex>

namespace quorvi {

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void setCommonCurlOptions(void* handle, const QByteArray& address, long connectMs, long totalMs,
                          long lowSpeedSeconds) {
    CURL* curl = handle;
    // libcurl copies the strings it is given.
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    if (totalMs > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalMs);
    if (lowSpeedSeconds > 0) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds);
    }
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "QUORVI/1.7");
}

}  // namespace quorvi
