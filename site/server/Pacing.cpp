/*
 * Holds the process-wide stop flag and a wait that checks it and the client connection at least
 * every 50 ms, so that long answers end soon after either changes.
 */
#include "Pacing.h"

#include <algorithm>
#include <thread>

namespace quorvi::site {

std::atomic<bool>& stopping() {
    static std::atomic<bool> flag{false};
    return flag;
}

bool waitUntil(std::chrono::steady_clock::time_point deadline, httplib::DataSink& sink) {
    using namespace std::chrono;
    for (;;) {
        if (stopping()) return false;
        // is_writable may be unset on a sink; then only the stop flag and the deadline are
        // checked.
        if (sink.is_writable && !sink.is_writable()) return false;
        const auto now = steady_clock::now();
        if (now >= deadline) return true;
        std::this_thread::sleep_for(std::min<steady_clock::duration>(deadline - now, 50ms));
    }
}

}  // namespace quorvi::site
