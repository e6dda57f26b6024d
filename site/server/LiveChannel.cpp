/*
 * Loads an MPEG-TS clip into memory and replays it as one endless live stream. TsLoop::load checks
 * every 188-byte packet, keeps the first PAT and PMT packets, records each packet's PCR, notes
 * every video keyframe together with the PCR before it, and works out the clip's length from its
 * video PTS values. TsLoop::stream picks the keyframe nearest the channel's position on a steady
 * clock shared by all clients. It sends PAT and PMT first, then copies packets through rewrite,
 * which renumbers continuity counters and shifts PCR, PTS and DTS by whole passes, paced by each
 * PCR. tsLoopFor caches one loaded loop per path under a mutex.
 */
#include "LiveChannel.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>

#include "Pacing.h"

namespace quorvi::site {

namespace {

// PCR bases and PTS/DTS are 33-bit counts of a 90 kHz clock; every shifted value is taken modulo
// this so that it wraps the way a real stream does.
constexpr std::int64_t kWrap = std::int64_t(1) << 33;

// The 13-bit packet id from bytes 1 and 2 of the 4-byte header; it ranges from 0 to 8191, which is
// why stream keeps 8192 counters.
int pidOf(const unsigned char* p) {
    return ((p[1] & 0x1f) << 8) | p[2];
}
bool unitStart(const unsigned char* p) {
    return (p[1] & 0x40) != 0;
}
// Bits 5 and 4 of byte 3 (adaptation field control) say whether an adaptation field, a payload or
// both follow the header.
bool hasAdaptation(const unsigned char* p) {
    return (p[3] & 0x20) != 0;
}
bool hasPayload(const unsigned char* p) {
    return (p[3] & 0x10) != 0;
}

// The payload starts after the 4-byte header and, if present, after the adaptation field, whose
// length byte p[4] does not count itself; e.g. p[4] = 7 gives an offset of 5 + 7 = 12.
std::size_t payloadOffset(const unsigned char* p) {
    return hasAdaptation(p) ? 5u + p[4] : 4u;
}

// A PCR needs the adaptation field to hold the flags byte plus the 6 PCR bytes, hence a length of
// at least 7; bit 4 of the flags byte is the PCR flag.
bool hasPcr(const unsigned char* p) {
    return hasAdaptation(p) && p[4] >= 7 && (p[5] & 0x10);
}
// Bit 6 of the adaptation flags is the random access indicator, which load requires before a
// keyframe can become a join point.
bool randomAccess(const unsigned char* p) {
    return hasAdaptation(p) && p[4] >= 1 && (p[5] & 0x40);
}

// Only the 33-bit PCR base is read, in 90 kHz units; the 9-bit extension is ignored, and writePcr
// leaves both it and the reserved bits untouched.
std::int64_t readPcr(const unsigned char* p) {
    const unsigned char* b = p + 6;
    return (std::int64_t(b[0]) << 25) | (std::int64_t(b[1]) << 17) | (std::int64_t(b[2]) << 9) |
           (std::int64_t(b[3]) << 1) | (b[4] >> 7);
}

void writePcr(unsigned char* p, std::int64_t base) {
    unsigned char* b = p + 6;
    b[0] = static_cast<unsigned char>(base >> 25);
    b[1] = static_cast<unsigned char>(base >> 17);
    b[2] = static_cast<unsigned char>(base >> 9);
    b[3] = static_cast<unsigned char>(base >> 1);
    b[4] = static_cast<unsigned char>(((base & 1) << 7) | (b[4] & 0x7f));
}

// A PTS or DTS is spread over five bytes with marker bits between the parts: 3 bits in byte 0, 15
// bits in bytes 1–2 and 15 bits in bytes 3–4.
std::int64_t readTs(const unsigned char* b) {
    return (std::int64_t((b[0] >> 1) & 0x07) << 30) | (std::int64_t(b[1]) << 22) |
           (std::int64_t(b[2] >> 1) << 15) | (std::int64_t(b[3]) << 7) | (b[4] >> 1);
}

// Keeps the 4-bit prefix in byte 0 (PTS or DTS kind) and sets each marker bit to 1.
void writeTs(unsigned char* b, std::int64_t v) {
    b[0] = static_cast<unsigned char>((b[0] & 0xf0) | ((v >> 29) & 0x0e) | 1);
    b[1] = static_cast<unsigned char>(v >> 22);
    b[2] = static_cast<unsigned char>(((v >> 14) & 0xfe) | 1);
    b[3] = static_cast<unsigned char>(v >> 7);
    b[4] = static_cast<unsigned char>(((v << 1) & 0xfe) | 1);
}

// The PES header of a packet that starts a unit, or nullptr.
unsigned char* pesHeader(unsigned char* p) {
    if (!unitStart(p) || !hasPayload(p)) return nullptr;
    const std::size_t off = payloadOffset(p);
    // Requires room for the 9-byte PES header start plus a PTS and a DTS (5 bytes each, 19 in all)
    // before anything is read, so a short payload is skipped.
    if (off + 19 > TsLoop::kPacket) return nullptr;
    unsigned char* h = p + off;
    if (h[0] != 0 || h[1] != 0 || h[2] != 1) return nullptr;
    const unsigned id = h[3];
    // Only audio (0xc0–0xdf), video (0xe0–0xef) and private stream 1 (0xbd) get their time stamps
    // shifted; other stream ids, such as padding, are left alone.
    const bool media = (id >= 0xc0 && id <= 0xef) || id == 0xbd;
    return media ? h : nullptr;
}

}  // namespace

// Gives nothing when the file can't be opened, when it holds no whole packet, when a packet lacks
// the 0x47 sync byte, when no PAT or PMT is found, when there are fewer than two video PTS values,
// or when no keyframe follows a PCR.
std::optional<TsLoop> TsLoop::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    TsLoop loop;
    loop.packets_.assign(std::istreambuf_iterator<char>(in), {});
    const std::size_t n = loop.packets_.size() / kPacket;
    if (n == 0) return std::nullopt;
    // A trailing partial packet is dropped.
    loop.packets_.resize(n * kPacket);
    loop.pcrOf_.assign(n, -1);

    int pmtPid = -1;
    std::string pat, pmt;
    std::int64_t lastPcr = -1;
    std::vector<std::int64_t> videoPts;
    for (std::size_t i = 0; i < n; ++i) {
        auto* p = reinterpret_cast<unsigned char*>(loop.packets_.data() + i * kPacket);
        if (p[0] != 0x47) return std::nullopt;
        const int pid = pidOf(p);
        // Only the first PAT that starts a section is kept; the PMT PID of its first program entry
        // is read just after the 8-byte section header that follows the pointer field.
        if (pid == 0 && pat.empty() && unitStart(p)) {
            pat.assign(reinterpret_cast<char*>(p), kPacket);
            const unsigned char* s = p + payloadOffset(p);
            s += 1 + s[0];  // pointer field
            if (s + 12 <= p + kPacket) pmtPid = ((s[10] & 0x1f) << 8) | s[11];
        } else if (pid == pmtPid && pmt.empty() && unitStart(p)) {
            pmt.assign(reinterpret_cast<char*>(p), kPacket);
        }
        if (hasPcr(p)) {
            lastPcr = readPcr(p);
            loop.pcrOf_[i] = lastPcr;
        }
        // For a video PES carrying a PTS, a keyframe becomes a join only when its packet is marked
        // random access and a PCR has already been seen, so stream always has a clock to start
        // from.
        if (unsigned char* h = pesHeader(p); h && h[3] >= 0xe0 && (h[7] & 0x80)) {
            const std::int64_t pts = readTs(h + 9);
            videoPts.push_back(pts);
            if (randomAccess(p) && lastPcr >= 0) loop.joins_.push_back({i, pts, lastPcr});
        }
    }
    if (pat.empty() || pmt.empty() || videoPts.size() < 2 || loop.joins_.empty()) {
        return std::nullopt;
    }
    loop.patPmt_ = pat + pmt;
    // PTS values can arrive out of order (B-frames), so they are sorted before the gaps are taken.
    // The median gap is the frame length, and the duration runs from the first PTS to one frame
    // past the last. E.g. PTS 0, 3600 and 7200 give steps of 3600 and a duration of 10800 ticks,
    // which is 0.12 s.
    std::vector<std::int64_t> sorted = videoPts;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::int64_t> steps;
    for (std::size_t i = 1; i < sorted.size(); ++i) steps.push_back(sorted[i] - sorted[i - 1]);
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    const std::int64_t frame = steps[steps.size() / 2];
    loop.firstPts_ = sorted.front();
    loop.duration_ = sorted.back() - sorted.front() + frame;
    if (loop.duration_ <= 0) return std::nullopt;
    return loop;
}

// Continuity counters are kept per PID and run on across passes and joins. A packet with a payload
// takes the next value; one without a payload repeats the last value used. With an offset of zero,
// as for PAT and PMT, only the counters change.
void TsLoop::rewrite(unsigned char* p, std::int64_t offset, std::uint8_t* counters) const {
    const int pid = pidOf(p);
    if (hasPayload(p)) {
        p[3] = static_cast<unsigned char>((p[3] & 0xf0) | (counters[pid] & 0x0f));
        counters[pid] = static_cast<std::uint8_t>(counters[pid] + 1);
    } else {
        p[3] = static_cast<unsigned char>((p[3] & 0xf0) | ((counters[pid] - 1) & 0x0f));
    }
    if (offset == 0) return;
    if (hasPcr(p)) writePcr(p, (readPcr(p) + offset) % kWrap);
    if (unsigned char* h = pesHeader(p)) {
        // The two PTS_DTS flag bits: 2 means a PTS only, 3 means a PTS followed by a DTS at byte
        // 14.
        const unsigned flags = h[7] >> 6;
        if (flags & 2) writeTs(h + 9, (readTs(h + 9) + offset) % kWrap);
        if (flags == 3) writeTs(h + 14, (readTs(h + 14) + offset) % kWrap);
    }
}

bool TsLoop::stream(httplib::DataSink& sink, int stallAfterSeconds,
                    std::int64_t endAfterSeconds) const {
    using namespace std::chrono;
    static const auto epoch = steady_clock::now();
    const auto now = steady_clock::now();
    // Microseconds since the first call to stream, converted to 90 kHz ticks (×9/100), so every
    // client sees the same place in the loop. E.g. 10 s gives 900000 ticks; with a 30 s clip
    // (2700000 ticks), pass is 0 and position is firstPts_ + 900000.
    const std::int64_t since = duration_cast<microseconds>(now - epoch).count() * 9 / 100;
    std::int64_t pass = since / duration_;
    const std::int64_t position = firstPts_ + since % duration_;
    // The last join at or before the position; before the first join, the first join is used.
    const Join* join = &joins_.front();
    for (const Join& j : joins_) {
        if (j.pts <= position) join = &j;
    }
    // Time stamps start one pass in, so that they never go below the clip's own.
    std::int64_t offset = (pass + 1) * duration_;
    const std::int64_t clockStart = join->pcr + offset;
    // Packets are sent up to one second ahead of their PCR time, so the player keeps a small
    // buffer.
    const auto lead = milliseconds(1000);

    std::vector<std::uint8_t> counters(8192, 0);
    std::string out;
    auto send = [&]() {
        if (out.empty()) return true;
        const bool ok = sink.write(out.data(), out.size());
        out.clear();
        return ok;
    };
    // PAT and PMT go out first so that a player can find the streams; they take the first counter
    // values of their PIDs.
    std::string head = patPmt_;
    for (std::size_t k = 0; k < head.size(); k += kPacket) {
        rewrite(reinterpret_cast<unsigned char*>(head.data() + k), 0, counters.data());
    }
    out = head;

    std::size_t i = join->packet;
    const std::size_t n = packetCount();
    std::string packet(kPacket, '\0');
    while (!stopping()) {
        if (pcrOf_[i] >= 0) {
            const std::int64_t clock = pcrOf_[i] + offset - clockStart;
            // clock is the 90 kHz time since the join point; the packet is due at the start time
            // plus that time in microseconds (×100/9), minus the lead. Buffered output is flushed
            // before each wait.
            const auto due = now + microseconds(clock * 100 / 9) - lead;
            if (due > steady_clock::now()) {
                if (!send() || !waitUntil(due, sink)) return false;
            }
            // Once the channel time reaches the stall limit, the output is flushed and the
            // connection is held without sending until the client leaves or the server stops; this
            // path always returns false.
            if (stallAfterSeconds >= 0 && clock >= std::int64_t(stallAfterSeconds) * 90000) {
                if (!send()) return false;
                while (!stopping() && waitUntil(steady_clock::now() + seconds(1), sink)) {
                }
                return false;
            }
            if (endAfterSeconds >= 0 && clock >= endAfterSeconds * 90000) return send();
        }
        packet.assign(packets_, i * kPacket, kPacket);
        rewrite(reinterpret_cast<unsigned char*>(packet.data()), offset, counters.data());
        out += packet;
        // Output is sent in batches of 56 packets (7 × 8, 10528 bytes).
        if (out.size() >= 7 * kPacket * 8 && !send()) return false;
        // At the clip's end, playback wraps to packet 0 and adds one more duration, so time stamps
        // keep rising.
        if (++i == n) {
            i = 0;
            offset += duration_;
            ++pass;
        }
    }
    return false;
}

// The first call for a path loads the file while holding the lock, so concurrent callers wait
// instead of loading it twice; a failed load is not cached and is tried again on the next call.
std::shared_ptr<const TsLoop> tsLoopFor(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const TsLoop>> cache;
    std::lock_guard lock(mutex);
    if (const auto it = cache.find(path); it != cache.end()) return it->second;
    auto loop = TsLoop::load(path);
    if (!loop) return nullptr;
    auto shared = std::make_shared<const TsLoop>(std::move(*loop));
    cache[path] = shared;
    return shared;
}

}  // namespace quorvi::site
