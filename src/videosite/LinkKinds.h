#pragma once
#include <QString>

namespace quorvi {

// The three kinds of link that a new-window request can carry.
enum class LinkKind { VideoPage, PrivateLink, Other };

// "v_show/id_XM" anywhere (letter case significant) makes a video page; a
// link whose first seven characters, upper-cased, are "HEHE://" is private.
LinkKind linkKind(const QString& link);
bool isVideoPageLink(const QString& link);
bool isPrivateLink(const QString& link);

// A private link taken apart: the address it stands for and its mode letter.
struct PrivateLink {
    QString address;  // "http://" + the body without markers
    QChar mode;       // the link's last character, lower-cased
};

// "HEHE://" + body with copies of `fillerMarker` + one mode letter. Every
// "HEHE://" and every filler marker go (letter case ignored), the last
// character is the mode.
PrivateLink decodePrivateLink(const QString& link, const QString& fillerMarker);

}  // namespace quorvi
