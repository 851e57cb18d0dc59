#pragma once
// Files put on a blank FAT32 diskette image, laid out as the FAT32 format asks: mtools takes the
// FAT of a FAT32 file system that has fewer clusters than FAT32 is meant for (every FAT32
// diskette) for a 12-bit one and cannot fill it, so the tests place their files themselves.

#include <cstdint>
#include <string>
#include <vector>

namespace kova::test {

struct PlacedEntry {
    // From the root, parts separated by "/", each an 8.3 name in upper case ("SUB/DATA.BIN");
    // a directory comes before what it holds.
    std::string path;
    bool directory = false;
    std::vector<uint8_t> bytes;  // of a file
};

// `blank`, a FAT32 image as mkfs.fat makes it, with the volume label `label` and `entries` in
// its clusters, its FATs and its FSInfo sector up to date. Throws std::runtime_error when the
// image is not FAT32 or the entries do not fit.
std::vector<uint8_t> with_fat32_files(std::vector<uint8_t> blank, const std::string& label,
                                      const std::vector<PlacedEntry>& entries);

}  // namespace kova::test
