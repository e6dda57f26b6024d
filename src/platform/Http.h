#pragma once
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace quorvi {

// HTTP GET with bounded waits. The transfer runs off the user-interface
// thread; `done` is called on `context`'s thread with the body bytes, or with
// empty bytes on any failure (no connection, time-out, HTTP status >= 400).
// Nothing is delivered once `context` is gone. Requests made one after another
// from one handler chain are answered in the order they were made only when
// the caller waits for each answer before asking the next.
class Http {
  public:
    using Done = std::function<void(const QByteArray& body)>;
    virtual ~Http() = default;
    virtual void get(const QString& url, QObject* context, Done done) = 0;
};

struct HttpTimeouts {
    int connectMs = 5000;
    int totalMs = 20000;
};

// libcurl on a small private thread pool.
class CurlHttp : public Http {
  public:
    explicit CurlHttp(HttpTimeouts timeouts);
    ~CurlHttp() override;
    void get(const QString& url, QObject* context, Done done) override;

    // The blocking transfer itself (runs on a worker thread); public for tools.
    static QByteArray fetch(const QString& url, HttpTimeouts timeouts, bool* ok = nullptr);
    // The address as sent on the wire: non-ASCII path characters percent-encoded as UTF-8.
    static QByteArray wireAddress(const QString& url);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvi
