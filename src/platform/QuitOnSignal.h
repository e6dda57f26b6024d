#pragma once

namespace quorvi {

// SIGTERM and SIGINT end the event loop normally, so that the program's
// clean-up runs and it exits with 0. Call once, after the application exists.
void quitOnTerminationSignals();

}  // namespace quorvi
