#pragma once
#include <httplib.h>

#include <string>

namespace quorvi::site {

// Answers for tests under "/_fault/" (only for a server started with
// --faults), never reached from normal paths:
//   /_fault/slow[/PATH][?chunk=BYTES&delay=MS]  trickles the body (of site file PATH,
//                                               or a small page) in pieces
//   /_fault/reset[/PATH][?after=BYTES]          resets the connection mid-body
//   /_fault/truncate[/PATH][?after=BYTES]       announces the whole length, sends less, closes
//   /_fault/stall[/PATH][?after=BYTES]          announces the whole length, sends the headers
//                                               and the first BYTES (default 0), then nothing
//                                               until the client leaves or the server stops
//   /_fault/notfound[/...]                      404
//   /_fault/huge?anchors=N                      a catalogue page with N anchors (0..200000)
// Sets the status; returns it.
int answerFault(const std::string& root, const httplib::Request& req, httplib::Response& res);

}  // namespace quorvi::site
