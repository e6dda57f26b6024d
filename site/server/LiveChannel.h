#pragma once
#include <httplib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvi::site {

// An MPEG-TS clip prepared for endless looping: every pass adds the clip's
// duration to all time stamps (PCR, PTS, DTS) and continuity counters run on,
// so that a player sees one never-ending live stream.
class TsLoop {
  public:
    static std::optional<TsLoop> load(const std::string& path);

    std::int64_t duration90k() const { return duration_; }
    std::size_t packetCount() const { return packets_.size() / kPacket; }

    // Streams the loop paced at real time from the keyframe nearest to the
    // channel's current position, until the client leaves or the server stops.
    // With `stallAfterSeconds`, the stream stops sending after that long
    // and keeps the connection open (a server that hangs mid-programme).
    // With `endAfterSeconds`, the stream ends after that long of the
    // channel's time (an archived programme of that length) and true is
    // returned; false: the client left or the server stops.
    bool stream(httplib::DataSink& sink, int stallAfterSeconds = -1,
                std::int64_t endAfterSeconds = -1) const;

    static constexpr std::size_t kPacket = 188;

  private:
    struct Join {
        std::size_t packet;  // a video keyframe's first packet
        std::int64_t pts;    // its time stamp (90 kHz)
        std::int64_t pcr;    // the last clock reference at or before it
    };
    void rewrite(unsigned char* p, std::int64_t offset, std::uint8_t* counters) const;

    std::string packets_;
    std::string patPmt_;               // the first PAT and PMT packets, sent before a join
    std::vector<std::int64_t> pcrOf_;  // per packet: its PCR base or -1
    std::vector<Join> joins_;
    std::int64_t duration_ = 0;
    std::int64_t firstPts_ = 0;
};

// Loops are loaded once per file and shared by all clients.
std::shared_ptr<const TsLoop> tsLoopFor(const std::string& path);

}  // namespace quorvi::site
