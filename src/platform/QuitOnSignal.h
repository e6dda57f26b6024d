#pragma once

namespace quorvi {

// SIGTERM and SIGINT end the program normally, so that its clean-up runs and
// it exits with 0, whenever they arrive: before the event loop has started,
// while a modal box runs its own loop, or in the main loop.
//
// First thing in main: from then on the signals are only noted.
void catchTerminationSignals();
// Once the application exists: a noted request ends every running event
// loop (modal boxes included) and keeps new ones from starting.
void quitOnTerminationSignals();
// Whether SIGTERM or SIGINT has arrived. Code that would start an event loop
// of its own (main's, a modal box) asks first.
bool terminationRequested();

}  // namespace quorvi
