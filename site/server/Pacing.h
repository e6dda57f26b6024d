#pragma once
#include <httplib.h>

#include <atomic>
#include <chrono>

namespace quorvi::site {

// Set once when the server begins to stop; long answers (slow bodies, live
// channels) end themselves when they see it.
std::atomic<bool>& stopping();

// Waits until `deadline` in short slices; false when the server stops or the
// client is gone in the meantime.
bool waitUntil(std::chrono::steady_clock::time_point deadline, httplib::DataSink& sink);

}  // namespace quorvi::site
