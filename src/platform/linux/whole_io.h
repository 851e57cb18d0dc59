#pragma once
// Reads and writes of a whole range, across short transfers and interrupted system calls.

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace kova::linux_provider {

// pread of all of `buffer` from `offset`; false on an error or at the end of the file.
bool pread_whole(int fd, std::span<uint8_t> buffer, off_t offset);
// pwrite of all of `data` at `offset`; false on an error.
bool pwrite_whole(int fd, std::span<const uint8_t> data, off_t offset);
// write of all of `data`; false on an error.
bool write_whole(int fd, std::span<const uint8_t> data);
// write of all of `text`; false on an error.
bool write_whole(int fd, std::string_view text);

}  // namespace kova::linux_provider
