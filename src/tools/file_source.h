#pragma once
// An archive file read front to back in pieces of a cache's size, never whole: each piece is
// read with pread (read for standard input) into one buffer and used while it is still in the
// cache. Nothing is mapped, so a file cut short while it is read only ends early.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "format/image_reader.h"
#include "tools/tool_status.h"

namespace kova::tool {

// Standard input is read no further than this: more than two images of the longest records an
// archive can hold (a packed length of 65,535 bytes on every track) with their headers, so that
// a stream without end (/dev/zero) is refused rather than read for ever.
constexpr std::size_t largest_archive_input = std::size_t{64} << 20;

class FileSource : public ArchiveSource {
  public:
    // Reads into `buffer`, which the caller keeps for the next file.
    explicit FileSource(std::vector<uint8_t>& buffer) : buffer_(buffer) {}
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // Opens `path`, or takes standard input for "-", refused as read_whole_file refuses them.
    Status open(const std::string& path);

    std::span<const uint8_t> take(std::size_t count) override;
    // What the buffer holds of the next bytes; nothing is read for it.
    std::span<const uint8_t> peek(std::size_t count) override;
    bool at_end() override;

    // Why the file ended early: a read that failed, or an interruption; good when it did not.
    const Status& status() const { return status_; }

  private:
    // Reads until `count` bytes lie ahead in the buffer, the file ends or a read fails.
    void read_ahead(std::size_t count);

    std::vector<uint8_t>& buffer_;
    std::string path_;
    int fd_ = -1;
    bool positioned_ = true;  // pread at `read_` (false for standard input, read where it is)
    std::size_t read_ = 0;    // bytes of the file read so far
    std::size_t start_ = 0;   // the bytes not yet taken: buffer_[start_, end_)
    std::size_t end_ = 0;
    bool ended_ = false;
    Status status_;
};

}  // namespace kova::tool
