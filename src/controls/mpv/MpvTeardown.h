#pragma once
#include <chrono>
#include <memory>
#include <vector>

struct mpv_handle;

namespace quorvi {

// Destroys libmpv handles off the window's thread. Bringing a core down can
// take a while when its stream is stuck: libmpv gives a demuxer caught in a
// read 0.1 s to end before it cancels it, and a name lookup in progress
// cannot be cancelled at all.
//
// The caller has freed the handle's render context (on the thread of its GL
// context) and removed its wakeup callback. `keep` holds what libmpv may
// still call into until the handle is gone (stream protocols); it is
// released on the worker after the handle.
void destroyMpvHandle(mpv_handle* handle, std::vector<std::shared_ptr<void>> keep = {});

// Handles given to destroyMpvHandle() whose destruction has not finished.
int pendingMpvTeardowns();

// Waits until every handle given so far is destroyed, at most `timeout`;
// false when some are still going. The program's exit waits this way (a few
// seconds), then leaves whatever is still stuck.
bool waitForMpvTeardowns(std::chrono::milliseconds timeout);

}  // namespace quorvi
