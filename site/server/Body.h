#pragma once
#include <httplib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorvi::site {

// A response body made of pieces: bytes held in memory and ranges of files.
// Pieces are read lazily, so a large file is never loaded whole.
class Body {
  public:
    void addBytes(std::string bytes);
    void addFile(const std::string& path, std::uint64_t offset, std::uint64_t length);

    std::uint64_t size() const { return size_; }
    // Writes bytes [offset, offset + length) to `sink` in pieces of at most
    // `chunk` bytes; false when the client went away or a file read failed.
    bool write(std::uint64_t offset, std::uint64_t length, httplib::DataSink& sink,
               std::size_t chunk = 64 * 1024) const;
    // Reads bytes [offset, offset + length) into memory (for small bodies).
    std::string read(std::uint64_t offset, std::uint64_t length) const;

  private:
    struct Piece {
        std::shared_ptr<const std::string> bytes;
        std::string file;
        std::uint64_t fileOffset = 0;
        std::uint64_t length = 0;
    };
    template <typename Out>
    bool visit(std::uint64_t offset, std::uint64_t length, std::size_t chunk, Out&& out) const;

    std::vector<Piece> pieces_;
    std::uint64_t size_ = 0;
};

// Answers a GET or HEAD with `body`, honouring a single byte range
// (206 with Content-Range, 416 for a range past the end). Sets the status.
void serveBody(const httplib::Request& req, httplib::Response& res,
               std::shared_ptr<const Body> body, const std::string& contentType);

}  // namespace quorvi::site
