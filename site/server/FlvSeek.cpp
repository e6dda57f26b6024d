/*
 * Prepares FLV files for pseudo-streaming from a start time. FlvIndex::scan walks the tag headers
 * once. It records each video keyframe's time and file offset and copies the first AVC and AAC
 * set-up tags. flvIndexFor keeps that result per path and rescans the file when its size or
 * modification time changes. flvFromTime builds a body from a rewritten header, the set-up tags
 * re-stamped to the chosen keyframe's time, and the file from that keyframe on. parseStartSeconds
 * checks the "start" query text that picks the time.
 */
#include "FlvSeek.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace quorvi::site {

namespace {

// Bytes of a tag header before its data: type, 3-byte size, 3-byte time, an extended time byte and
// a 3-byte stream id.
constexpr int kTagHeader = 11;
constexpr std::uint8_t kAudio = 8;
constexpr std::uint8_t kVideo = 9;

std::uint32_t be24(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

// FLV keeps the low 24 bits of a time stamp in bytes 4..6 and the high 8 bits in byte 7, so 0x01
// in byte 7 with zeros elsewhere reads as 16777216 ms.
std::uint32_t tagTime(const unsigned char* h) {
    return be24(h + 4) | (std::uint32_t(h[7]) << 24);
}

// Writes ms back in the same split layout that tagTime reads; the tag must hold at least 8 bytes.
void setTagTime(std::string& tag, std::uint32_t ms) {
    tag[4] = static_cast<char>((ms >> 16) & 0xff);
    tag[5] = static_cast<char>((ms >> 8) & 0xff);
    tag[6] = static_cast<char>(ms & 0xff);
    tag[7] = static_cast<char>((ms >> 24) & 0xff);
}

}  // namespace

std::optional<FlvIndex> FlvIndex::scan(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    FlvIndex index;
    std::error_code ec;
    index.size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;

    unsigned char head[9];
    if (!in.read(reinterpret_cast<char*>(head), 9)) return std::nullopt;
    if (head[0] != 'F' || head[1] != 'L' || head[2] != 'V') return std::nullopt;
    // Bytes 5..8 of the file header are the big-endian offset of the first tag.
    const std::uint32_t dataOffset = (std::uint32_t(head[5]) << 24) | be24(head + 6);
    if (dataOffset < 9 || dataOffset > index.size) return std::nullopt;
    index.header.assign(reinterpret_cast<char*>(head), 9);
    // The copy's data offset becomes 9. The rebuilt prefix then puts the first previous-tag-size
    // right after the header and drops anything between byte 9 and dataOffset.
    index.header[5] = index.header[6] = index.header[7] = 0;
    index.header[8] = 9;

    std::uint64_t pos = dataOffset + 4;  // skip the first "previous tag size"
    bool haveVideoSetup = false;
    bool haveAudioSetup = false;
    // Needs room for a header plus one data byte; if the 13-byte read comes up short, the scan
    // stops.
    while (pos + kTagHeader + 1 <= index.size) {
        unsigned char h[kTagHeader + 2];
        in.seekg(static_cast<std::streamoff>(pos));
        if (!in.read(reinterpret_cast<char*>(h), kTagHeader + 2)) break;
        // Only the low five bits name the tag type; 8 is audio and 9 is video.
        const std::uint8_t type = h[0] & 0x1f;
        const std::uint32_t dataSize = be24(h + 1);
        const std::uint64_t tagEnd = pos + kTagHeader + dataSize + 4;
        if (tagEnd > index.size) break;  // a torn last tag ends the file
        const std::uint32_t time = tagTime(h);
        index.lastTimeMs = std::max(index.lastTimeMs, time);
        const std::uint8_t first = h[kTagHeader];
        const std::uint8_t second = h[kTagHeader + 1];
        // The first data byte holds the frame type in its high nibble (1 = keyframe) and the codec
        // in its low nibble (7 = AVC). For AVC the second byte is the packet type: 0 for the
        // decoder configuration, 1 for coded frames, 2 for end of sequence.
        if (type == kVideo && dataSize >= 2) {
            const bool avc = (first & 0x0f) == 7;
            const bool keyframe = (first >> 4) == 1;
            if (avc && second == 0) {
                // Only the first configuration of each kind is kept, with its trailing size, so
                // setupTags holds at most two tags, in file order.
                if (!haveVideoSetup) {
                    std::string tag(kTagHeader + dataSize + 4, '\0');
                    in.seekg(static_cast<std::streamoff>(pos));
                    in.read(tag.data(), static_cast<std::streamsize>(tag.size()));
                    index.setupTags.push_back(tag);
                    haveVideoSetup = true;
                }
            } else if (keyframe && (!avc || second == 1)) {  // not the end-of-sequence tag
                index.keyframes.push_back({time, pos});
            }
        } else if (type == kAudio && dataSize >= 2 && (first >> 4) == 10 && second == 0 &&
                   !haveAudioSetup) {
            // Sound format 10 is AAC, and packet type 0 marks its configuration tag.
            std::string tag(kTagHeader + dataSize + 4, '\0');
            in.seekg(static_cast<std::streamoff>(pos));
            in.read(tag.data(), static_cast<std::streamsize>(tag.size()));
            index.setupTags.push_back(tag);
            haveAudioSetup = true;
        }
        pos = tagEnd;
    }
    return index;
}

std::shared_ptr<Body> flvFromTime(const std::string& path, const FlvIndex& index, double seconds) {
    auto body = std::make_shared<Body>();
    std::string prefix = index.header;
    prefix.append(4, '\0');  // previous tag size 0
    const double ms = seconds * 1000.0;
    const FlvIndex::Keyframe* from = nullptr;
    for (const auto& k : index.keyframes) {
        // Keeps the last keyframe at or before ms; when the first keyframe is already later, that
        // first one is taken. With keyframes at 0, 2000 and 4000 ms, 3.5 s yields 2000 and 10 s
        // yields 4000.
        if (static_cast<double>(k.timeMs) <= ms || !from) from = &k;
        if (static_cast<double>(k.timeMs) > ms) break;
    }
    // Set-up tags take the keyframe's time so a player sees no jump back. With no keyframes they
    // take the last tag time, and the body ends after them.
    const std::uint32_t setupTime = from ? from->timeMs : index.lastTimeMs;
    // Each tag is a copy, so the cached index keeps its original times.
    for (std::string tag : index.setupTags) {
        setTagTime(tag, setupTime);
        prefix += tag;
    }
    body->addBytes(std::move(prefix));
    // The file part runs from the keyframe's tag to the size recorded at scan time.
    if (from) body->addFile(path, from->offset, index.size - from->offset);
    return body;
}

std::shared_ptr<const FlvIndex> flvIndexFor(const std::string& path) {
    static std::mutex mutex;
    struct Entry {
        std::uint64_t size;
        std::filesystem::file_time_type time;
        std::shared_ptr<const FlvIndex> index;
    };
    static std::map<std::string, Entry> cache;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return nullptr;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return nullptr;
    {
        std::lock_guard lock(mutex);
        const auto it = cache.find(path);
        // An entry counts only while both size and modification time match; otherwise the file is
        // scanned again.
        if (it != cache.end() && it->second.size == size && it->second.time == time) {
            return it->second.index;
        }
    }
    // The lock is not held during the scan, so lookups of other files go on meanwhile. Two callers
    // may scan the same file, and the later store replaces the earlier one. Failed scans are not
    // cached.
    auto scanned = FlvIndex::scan(path);
    if (!scanned) return nullptr;
    // Callers hold their own shared_ptr, so an index stays alive after its cache entry is
    // replaced.
    auto index = std::make_shared<const FlvIndex>(std::move(*scanned));
    std::lock_guard lock(mutex);
    cache[path] = {size, time, index};
    return index;
}

std::optional<double> parseStartSeconds(const std::string& text) {
    // Only digits and at most one dot, up to 32 characters; signs, exponents and spaces are
    // refused, so the value is never negative.
    if (text.empty() || text.size() > 32) return std::nullopt;
    bool digit = false;
    bool dot = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return std::nullopt;
        }
    }
    // A lone "." has no digit and is refused; "5." passes and reads as 5.
    if (!digit) return std::nullopt;
    const double v = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace quorvi::site
