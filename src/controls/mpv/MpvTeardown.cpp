#include "controls/mpv/MpvTeardown.h"

#include <mpv/client.h>
#include <pthread.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

namespace quorvi {

namespace {

// How long the program's exit waits for cores still closing.
constexpr std::chrono::seconds kExitWait{5};

// Shared with the workers, which hold it too: a worker still running when
// the program leaves never touches freed memory.
struct Teardowns {
    std::mutex mutex;
    std::condition_variable done;
    int pending = 0;
};

std::shared_ptr<Teardowns> teardowns() {
    static const auto shared = std::make_shared<Teardowns>();
    return shared;
}

// At exit, after everything that owned a core is gone: the workers get a
// bounded time to finish.
struct ExitWait {
    ~ExitWait() {
        if (!waitForMpvTeardowns(kExitWait)) {
            std::fprintf(stderr, "quorvi: %d player cores still closing; leaving them\n",
                         pendingMpvTeardowns());
        }
    }
};

}  // namespace

void destroyMpvHandle(mpv_handle* handle, std::vector<std::shared_ptr<void>> keep) {
    if (!handle) return;
    // Made before the exit's wait, so it is still there when that runs.
    std::shared_ptr<Teardowns> t = teardowns();
    static ExitWait exitWait;
    {
        std::lock_guard lock(t->mutex);
        ++t->pending;
    }
    auto kept = std::make_shared<std::vector<std::shared_ptr<void>>>(std::move(keep));
    const auto work = [t, handle, kept] {
        pthread_setname_np(pthread_self(), "mpv teardown");
        mpv_terminate_destroy(handle);
        kept->clear();
        {
            std::lock_guard lock(t->mutex);
            --t->pending;
        }
        t->done.notify_all();
    };
    try {
        std::thread(work).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the handle goes here and now.
        work();
    }
}

int pendingMpvTeardowns() {
    std::shared_ptr<Teardowns> t = teardowns();
    std::lock_guard lock(t->mutex);
    return t->pending;
}

bool waitForMpvTeardowns(std::chrono::milliseconds timeout) {
    std::shared_ptr<Teardowns> t = teardowns();
    std::unique_lock lock(t->mutex);
    return t->done.wait_for(lock, timeout, [&] { return t->pending == 0; });
}

}  // namespace quorvi
