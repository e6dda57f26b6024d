// Channel lists: the M3U reader and the text decoding before it.
#include "FuzzTarget.h"
#include "sources/M3uParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = quorvi::fuzz::bytes(data, size);
    const quorvi::Playlist list =
        quorvi::parseM3u(input, QUrl(QStringLiteral("http://127.0.0.1/iptv/list.m3u")));
    for (const quorvi::Channel& c : list.channels)
        if (c.link.isEmpty()) __builtin_trap();  // every channel has a link
    (void)quorvi::looksLikeM3u(input);
    return 0;
}
