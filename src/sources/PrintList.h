#pragma once
#include <QByteArray>
#include <QString>

namespace quorvi {

// `quorvi --print-list LIST`: reads LIST (a file, or an http(s) address
// fetched with bounded waits and size) and gives how the program reads it
// as JSON (see PlaylistJson.h). `read` tells whether it was read as a
// channel list. Blocking; no window.
struct PrintedList {
    QByteArray json;
    bool read = false;
};
PrintedList printList(const QString& list);

// The command-line form: writes the JSON to standard output and returns the
// exit status (0 when the list was read).
int printListCommand(int argc, char* argv[]);

}  // namespace quorvi
