#pragma once
#include <initializer_list>
#include <vector>

namespace quorvi {

// The published numbering of the media player's states.
namespace PlayState {
enum : int {
    Undefined = 0,
    Stopped = 1,
    Paused = 2,
    Playing = 3,
    ScanForward = 4,
    ScanReverse = 5,
    Buffering = 6,
    Waiting = 7,
    MediaEnded = 8,
    Transitioning = 9,
    Ready = 10,
    Reconnecting = 11,
};
}

namespace OpenState {
enum : int {
    Undefined = 0,
    PlaylistChanging = 1,
    PlaylistLocating = 2,
    PlaylistConnecting = 3,
    PlaylistLoading = 4,
    PlaylistOpening = 5,
    PlaylistOpenNoMedia = 6,
    PlaylistChanged = 7,
    MediaChanging = 8,
    MediaLocating = 9,
    MediaConnecting = 10,
    MediaLoading = 11,
    MediaOpening = 12,
    MediaOpen = 13,
    BeginCodecAcquisition = 14,
    EndCodecAcquisition = 15,
    BeginLicenseAcquisition = 16,
    EndLicenseAcquisition = 17,
    BeginIndividualization = 18,
    EndIndividualization = 19,
    MediaWaiting = 20,
    OpeningUnknownURL = 21,
};
}

// What happens to the player, in libmpv's terms or by a call of the program.
enum class PlayerHappening {
    UrlSet,              // URL put (also play after a stop); an unplayable address then stops
    FileStarted,         // libmpv starts opening the address
    NetworkFileStarted,  // the same for a network stream: it buffers first
    FileLoaded,          // headers read, decoding starts
    Buffering,           // waiting for data (initial fill or a stall)
    Playing,             // frames and sound flowing
    ReadyToPlay,         // loaded with autoStart off, waiting for play
    Paused,              // controls.pause
    Stopped,             // controls.stop, or the medium could not be opened
    MediaEnded,          // the end of the medium
    StreamLost,          // a stream that was playing broke off; a reconnect follows
    Closed,              // close, or an empty URL
};

// One event the control raises.
struct StateEvent {
    enum Kind { Open, Play } kind;
    int state;
    bool operator==(const StateEvent&) const = default;
};

// How each happening is raised as open-state and play-state events, in
// order. This table is the whole mapping between libmpv and the published
// numbering. A play-state event is raised only when the state changes; after
// MediaEnded the control moves on to Stopped by itself unless a handler of
// the MediaEnded event already stopped or reopened it. Closed raises its
// events only for a player that had something open.
struct HappeningEvents {
    PlayerHappening happening;
    std::vector<StateEvent> events;
};

inline const std::vector<HappeningEvents>& playerStateTable() {
    using E = StateEvent;
    static const std::vector<HappeningEvents> table = {
        {PlayerHappening::UrlSet,
         {E{E::Open, OpenState::MediaChanging}, E{E::Play, PlayState::Transitioning},
          E{E::Open, OpenState::MediaLocating}}},
        {PlayerHappening::FileStarted, {E{E::Open, OpenState::MediaConnecting}}},
        {PlayerHappening::NetworkFileStarted,
         {E{E::Open, OpenState::MediaConnecting}, E{E::Play, PlayState::Buffering}}},
        {PlayerHappening::FileLoaded,
         {E{E::Open, OpenState::MediaLoading}, E{E::Open, OpenState::MediaOpening},
          E{E::Open, OpenState::MediaOpen}}},
        {PlayerHappening::Buffering, {E{E::Play, PlayState::Buffering}}},
        {PlayerHappening::Playing, {E{E::Play, PlayState::Playing}}},
        {PlayerHappening::ReadyToPlay, {E{E::Play, PlayState::Ready}}},
        {PlayerHappening::Paused, {E{E::Play, PlayState::Paused}}},
        {PlayerHappening::Stopped, {E{E::Play, PlayState::Stopped}}},
        {PlayerHappening::MediaEnded, {E{E::Play, PlayState::MediaEnded}}},
        {PlayerHappening::StreamLost, {E{E::Play, PlayState::Reconnecting}}},
        {PlayerHappening::Closed,
         {E{E::Play, PlayState::Stopped}, E{E::Open, OpenState::Undefined}}},
    };
    return table;
}

inline const std::vector<StateEvent>& eventsFor(PlayerHappening h) {
    for (const HappeningEvents& row : playerStateTable())
        if (row.happening == h) return row.events;
    static const std::vector<StateEvent> none;
    return none;
}

}  // namespace quorvi
