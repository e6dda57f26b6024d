#pragma once
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace quorvi {

// Numbering and archive attributes of an entry's #EXTINF, as written. Few
// entries have them, and a list may have 100,000 entries: a channel holds
// them apart, only when it has some.
struct ChannelExtras {
    QString chno;           // tvg-chno
    QString tvgShift;       // tvg-shift: hours added to this channel's guide times
    QString catchup;        // catchup: the archive's kind
    QString catchupType;    // catchup-type
    QString catchupDays;    // catchup-days
    QString catchupSource;  // catchup-source: the archive address template
    QString timeshift;      // timeshift: days of archive
    QString tvgRec;         // tvg-rec: days of archive
};

// One entry of a channel list, as the list gives it.
struct Channel {
    QString name;  // the #EXTINF title (tvg-name when the title is empty)
    QString link;  // the URI line, resolved against the list's address
    QString tvgId;
    QString tvgName;
    QString tvgLogo;
    QString group;  // group-title (or #EXTGRP); empty when none
    // Per-channel HTTP headers, for this channel's load only.
    QString referrer;
    QString userAgent;
    QString origin;
    QString cookie;
    QStringList headers;  // any further headers, "Name: value" each
    // Numbering and archive attributes; null when the entry gives none.
    std::shared_ptr<const ChannelExtras> extras;

    // The extras, or empty ones.
    const ChannelExtras& extrasOrEmpty() const {
        static const ChannelExtras kNone;
        return extras ? *extras : kNone;
    }
};

// What a body turned out to be.
enum class PlaylistKind {
    Channels,     // an extended M3U channel list
    Stream,       // an HLS playlist: one programme, not a list
    NotPlaylist,  // anything else; `problem` says why
};

struct Playlist {
    PlaylistKind kind = PlaylistKind::NotPlaylist;
    QString title;  // #PLAYLIST: when the list names itself
    std::vector<Channel> channels;
    // Group names in order of first appearance; an empty name stands for the
    // channels without a group.
    QStringList groups;
    // The header's guides (url-tvg / x-tvg-url; several when comma separated)
    // and tvg-shift: hours added to the guides' times, may be fractional or
    // negative.
    QStringList guideAddresses;
    double guideShiftHours = 0;
    QString problem;  // a short text for the status label when not a list
};

}  // namespace quorvi
