#pragma once
// The entries of a DOS directory, for the drives and tools that must tell a diskette holding
// files from a blank one.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kova {

constexpr std::size_t directory_entry_bytes = 32;

// Whether `entries` (a directory's sectors, 32 bytes an entry) has an entry in use in front of
// the first one never used (first byte 00h): one that is neither deleted (E5h) nor the volume
// label. A part of a long name is in use, as the entry it belongs to is.
bool has_entry_in_use(std::span<const uint8_t> entries);

}  // namespace kova
