#include <curl/curl.h>

#include <QThreadPool>
#include <QUrl>

#include "platform/BackgroundWork.h"
#include "platform/CurlGlobal.h"
#include "platform/Http.h"

namespace quorvi {

namespace {
// What the program fetches this way (version texts, video pages) is a few
// hundred KiB at most. The bound holds for the body as libcurl hands it
// over, decoded: a small compressed answer that inflates beyond it is
// refused, and the inflating stops there.
constexpr qsizetype kMaxBody = 8 * 1024 * 1024;

size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<QByteArray*>(user);
    const size_t n = size * count;
    if (body->size() + static_cast<qsizetype>(n) > kMaxBody) return 0;  // aborts the transfer
    body->append(data, static_cast<qsizetype>(n));
    return n;
}
}  // namespace

struct CurlHttp::Impl {
    HttpTimeouts timeouts;
    QThreadPool pool;
};

CurlHttp::CurlHttp(HttpTimeouts timeouts) : impl_(std::make_unique<Impl>()) {
    initCurlOnce();
    impl_->timeouts = timeouts;
    impl_->pool.setMaxThreadCount(4);
}

CurlHttp::~CurlHttp() {
    // Transfers are bounded by their time-outs; wait for them so no worker outlives us.
    impl_->pool.waitForDone();
}

QByteArray CurlHttp::wireAddress(const QString& url) {
    return QUrl::fromUserInput(url.trimmed()).toEncoded();
}

QByteArray CurlHttp::fetch(const QString& url, HttpTimeouts timeouts, bool* ok) {
    initCurlOnce();
    if (ok) *ok = false;
    const QByteArray address = wireAddress(url);
    CURL* curl = curl_easy_init();
    if (!curl) return {};
    QByteArray body;
    setCommonCurlOptions(curl, address, static_cast<long>(timeouts.connectMs),
                         static_cast<long>(timeouts.totalMs));
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    // A declared length over the bound is refused before anything is read.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBody));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) return {};
    if (ok) *ok = true;
    return body;
}

void CurlHttp::get(const QString& url, QObject* context, Done done) {
    const HttpTimeouts timeouts = impl_->timeouts;
    runInBackground(
        impl_->pool, context, [url, timeouts] { return fetch(url, timeouts); }, std::move(done));
}

}  // namespace quorvi
