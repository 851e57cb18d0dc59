#pragma once
// A file read through a buffer of its own, as DOS reads files through its sector buffers: a run
// of small reads costs one system call per buffer, and a large read goes straight to its
// destination. The read position is kept here; every read and seek sees exactly the bytes and
// positions that reading the file directly would give.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/dos.h"

namespace kova::linux_provider {

class BufferedFile {
  public:
    // Reads `fd` from its start; the descriptor stays the caller's to close.
    explicit BufferedFile(int fd);

    int fd() const { return fd_; }

    // Up to `destination.size()` bytes from the read position: the number read, fewer only at
    // the end of the file, or -1 for an error (the position then stands behind the bytes that
    // came before it).
    int read(std::span<uint8_t> destination);
    // Moves the read position as lseek does: the new position, or nullopt when it would be
    // negative (the position stays) or the file's length cannot be had; a position past 4 Gbyte
    // is taken but answered with nullopt, as DOS cannot name it.
    std::optional<uint32_t> seek(SeekOrigin origin, int32_t offset);
    // Drops the buffered bytes, so that the next read sees the file as it is now.
    void forget() { buffered_ = 0; }

  private:
    // Reads from `offset` until `destination` is full or the file ends: the count, or -1 for an
    // error with the count read before it in `before_error`.
    int64_t read_at(uint8_t* destination, std::size_t count, uint64_t offset,
                    std::size_t& before_error) const;

    int fd_;
    uint64_t position_ = 0;
    uint64_t buffer_start_ = 0;  // the file offset of buffer_[0]
    std::size_t buffered_ = 0;   // bytes of buffer_ that hold the file from buffer_start_
    std::vector<uint8_t> buffer_;
};

}  // namespace kova::linux_provider
