#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace quorvi {

// What an address the user opens turned out to be, judged by its answer.
enum class AddressKind {
    ChannelList,  // read it as a channel list
    Stream,       // play it (a media answer, an HLS playlist)
    NotAList,     // neither: a web page, other text; `problem` says so
};

struct AddressAnswer {
    AddressKind kind = AddressKind::NotAList;
    QString problem;  // a short text for the status label (NotAList, or no answer)
};

// The kind of an answer from its first bytes (whole lines) and its content
// type ("audio/x-mpegurl; charset=UTF-8", empty when none was given). A
// pure function.
//
// A channel list starts, after a BOM and blank lines, with #EXTM3U and has
// no HLS tags (#EXT-X-TARGETDURATION, #EXT-X-STREAM-INF, …: a stream), or is
// served as a list type (the mpegurl types, text/plain) with list entries.
// Binary bytes or a media type (video/, audio/, application/octet-stream,
// DASH) are a stream; anything else is no list.
AddressAnswer judgeAnswer(const QByteArray& head, const QString& contentType);

// Whether an address names a media file by its extension (.mp4 .ts .flv
// .mkv …): it is played without being asked first.
bool hasMediaExtension(const QUrl& address);

// Whether an address has the form of a provider's account
// (…/get.php?username=U&password=P…).
bool isProviderAccountAddress(const QUrl& address);

}  // namespace quorvi
