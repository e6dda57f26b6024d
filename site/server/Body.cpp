/*
 * Body keeps an ordered list of pieces, each either a shared in-memory string or a range of a
 * file, plus their total size. The private visit walks the pieces in order, skips those that end
 * before the requested offset, and passes chunks to a callback; write sends those chunks to an
 * httplib sink, and read collects them into a string. serveBody turns the Range header into a
 * start and a length, then installs a content provider that calls write for each slice httplib
 * asks for.
 */
#include "Body.h"

#include <algorithm>
#include <fstream>

#include "ByteRange.h"

namespace quorvi::site {

// An empty string adds no piece, so every stored piece has a nonzero length.
void Body::addBytes(std::string bytes) {
    const auto n = bytes.size();
    if (n == 0) return;
    pieces_.push_back({std::make_shared<const std::string>(std::move(bytes)), {}, 0, n});
    size_ += n;
}

void Body::addFile(const std::string& path, std::uint64_t offset, std::uint64_t length) {
    if (length == 0) return;
    pieces_.push_back({nullptr, path, offset, length});
    size_ += length;
}

template <typename Out>
bool Body::visit(std::uint64_t offset, std::uint64_t length, std::size_t chunk, Out&& out) const {
    std::uint64_t pos = 0;
    std::string buffer;
    for (const Piece& p : pieces_) {
        const std::uint64_t pieceEnd = pos + p.length;
        if (length == 0) break;
        if (offset >= pieceEnd) {
            pos = pieceEnd;
            continue;
        }
        // from is the offset inside this piece. With pieces of 10 and 20 bytes and offset 15, the
        // first piece is skipped (pieceEnd 10) and reading starts at from 5 of the second.
        std::uint64_t from = offset - pos;
        std::uint64_t take = std::min(length, p.length - from);
        std::ifstream in;
        if (!p.bytes) {
            in.open(p.file, std::ios::binary);
            // A file that fails to open, or a short read below, stops the walk with false.
            if (!in) return false;
            in.seekg(static_cast<std::streamoff>(p.fileOffset + from));
        }
        while (take > 0) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(take, chunk));
            if (p.bytes) {
                if (!out(p.bytes->data() + from, n)) return false;
            } else {
                buffer.resize(n);
                in.read(buffer.data(), static_cast<std::streamsize>(n));
                if (in.gcount() != static_cast<std::streamsize>(n)) return false;
                if (!out(buffer.data(), n)) return false;
            }
            from += n;
            take -= n;
            offset += n;
            length -= n;
        }
        pos = pieceEnd;
    }
    // True only when every requested byte was produced; a request that runs past the last piece
    // leaves length nonzero.
    return length == 0;
}

bool Body::write(std::uint64_t offset, std::uint64_t length, httplib::DataSink& sink,
                 std::size_t chunk) const {
    return visit(offset, length, chunk,
                 [&sink](const char* d, std::size_t n) { return sink.write(d, n); });
}

std::string Body::read(std::uint64_t offset, std::uint64_t length) const {
    std::string out;
    // The result of visit is ignored, so a failed file read returns whatever was appended before
    // the failure.
    visit(offset, length, 64 * 1024, [&out](const char* d, std::size_t n) {
        out.append(d, n);
        return true;
    });
    return out;
}

void serveBody(const httplib::Request& req, httplib::Response& res,
               std::shared_ptr<const Body> body, const std::string& contentType) {
    const std::uint64_t size = body->size();
    res.set_header("Accept-Ranges", "bytes");
    ByteRange range;
    if (req.has_header("Range")) range = ByteRange::parse(req.get_header_value("Range"), size);
    if (range.kind == ByteRange::Unsatisfiable) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        res.set_content("", "text/plain");
        return;
    }
    std::uint64_t first = 0;
    std::uint64_t length = size;
    if (range.kind == ByteRange::Part) {
        res.status = 206;
        first = range.first;
        length = range.length();
        res.set_header("Content-Range", "bytes " + std::to_string(range.first) + '-' +
                                            std::to_string(range.last) + '/' +
                                            std::to_string(size));
    } else {
        res.status = 200;
    }
    // An empty body, or a zero-length answer, gets plain empty content instead of a provider.
    if (length == 0) {
        res.set_content("", contentType);
        return;
    }
    res.set_content_provider(
        static_cast<std::size_t>(length), contentType,
        [body, first](std::size_t offset, std::size_t len, httplib::DataSink& sink) {
            return body->write(first + offset, len, sink);
        });
}

}  // namespace quorvi::site
