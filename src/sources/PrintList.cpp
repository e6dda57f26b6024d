/*
 * Turns the input into an address, fetches it and parses the body. The outcome is written as JSON
 * whether or not these steps worked. read is true only when no step reported a problem.
 */
#include "sources/PrintList.h"

#include <QJsonDocument>
#include <cstdio>

#include "sources/M3uParser.h"
#include "sources/PlaylistFetch.h"
#include "sources/PlaylistJson.h"

namespace quorvi {

PrintedList printList(const QString& list) {
    const QUrl address = playlistAddressFromInput(list);
    Playlist playlist;
    QString problem;
    if (address.isEmpty()) {
        problem = QStringLiteral("只能打开 http/https 地址或本地文件");
    } else {
        const FetchedPlaylist fetched = fetchPlaylist(address);
        if (!fetched.ok()) {
            problem = fetched.problem;
        } else {
            playlist = parseM3u(fetched.body, address);
            // A body parsed as one programme, not a list, is refused here. Any other kind but
            // Channels carries the parser's own problem.
            if (playlist.kind == PlaylistKind::Stream)
                problem = QStringLiteral("地址是一个节目流，不是频道列表");
            else if (playlist.kind != PlaylistKind::Channels)
                problem = playlist.problem;
        }
    }
    return {QJsonDocument(playlistJson(playlist, problem)).toJson(QJsonDocument::Indented),
            problem.isEmpty()};
}

int printListCommand(int argc, char* argv[]) {
    // Only the program name, the flag and one list are expected. A wrong count prints the usage
    // and exits 2, unlike the 1 of an unread list.
    if (argc != 3) {
        std::fputs("用法：quorvi --print-list 频道列表文件或地址\n", stderr);
        return 2;
    }
    const PrintedList printed = printList(QString::fromLocal8Bit(argv[2]));
    std::fwrite(printed.json.constData(), 1, size_t(printed.json.size()), stdout);
    std::fflush(stdout);
    return printed.read ? 0 : 1;
}

}  // namespace quorvi
