#pragma once
#include <QtCore/qnamespace.h>
#include <QString>

namespace quorvi {

// Whether an address that came from outside (a catalogue page, a decoded
// private link, a movie variable) may be handed to a player: only network
// streams are, by their scheme (http, https, the rtmp family, rtsp, the mms
// family), compared case-insensitively, with something after "//". Anything
// else (file:, av:, lavfi:, edl:, memory:, a bare path, an empty text) is
// unplayable. Local files reach a player only from the file dialog.
bool isNetworkMediaLink(const QString& address);

// The load option (a bool; see kLoadOptionsRole) that marks a link of the
// user's own channel lists and accounts. Such a link may also be udp or rtp
// (isOwnListLink), as lists of an ISP's television give them; links of the
// publisher's pages never carry it.
inline constexpr const char* kOwnListOption = "own-list";

// Whether a link of the user's own lists may be handed to a player: a network
// stream as above, or udp / rtp ("udp://@239.0.0.1:1234",
// "rtp://239.0.0.1:5000"), with the same checks.
bool isOwnListLink(const QString& address);

// Whether a link is udp or rtp (multicast television): it has no server
// that could say it is gone, it just sends nothing.
bool isDatagramLink(const QString& address);

// A BitTorrent magnet link ("magnet:?xt=urn:btih:..."), admitted only by the
// P2P film player; the same refusal of control characters as above.
bool isMagnetLink(const QString& address);

// Whether the P2P film player may open an address: a network link or a magnet.
bool isP2pFilmLink(const QString& address);

// The item-data role under which a programme list's link column gives the
// player options of that programme's load (a QVariantMap: "referrer",
// "user-agent", "http-header-fields"; see MpvLoadCommand.h), as a channel list
// sets them per channel.
inline constexpr int kLoadOptionsRole = Qt::UserRole + 1;
// The item-data role under which a programme list's name column gives the
// name the media player's status texts show (a channel's name with its
// current programme); the name itself when the list sets none.
inline constexpr int kStatusNameRole = Qt::UserRole + 2;
// The item-data role under which a programme list's link column gives the
// address of the user's channel list the programme is from (none for the
// publisher's pages).
inline constexpr int kChannelListRole = Qt::UserRole + 3;
// The item-data role under which a programme list's link column gives the
// link to play as it was given; the column shows it with the passwords of
// provider accounts hidden (withoutPasswords).
inline constexpr int kPlayLinkRole = Qt::UserRole + 4;

// An absolute path of an existing regular file, as the open-file dialog gives
// it (not a URL).
bool isLocalMediaFile(const QString& path);

}  // namespace quorvi
