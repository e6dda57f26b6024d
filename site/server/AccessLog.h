#pragma once
#include <cstdio>
#include <mutex>
#include <string>

namespace quorvi::site {

// One line per request, "METHOD PATH STATUS", written and flushed at once so
// that a reader sees each request while the server is still running.
class AccessLog {
  public:
    explicit AccessLog(const std::string& file);
    ~AccessLog();
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    bool isOpen() const { return out_ != nullptr; }
    void write(const std::string& method, const std::string& pathWithQuery, int status);

    // The request target as logged: path and query percent-decoded.
    static std::string loggedTarget(const std::string& target);

  private:
    std::mutex mutex_;
    std::FILE* out_ = nullptr;
};

}  // namespace quorvi::site
