#pragma once
// What DOS sees on a FAT diskette image: the files and directories it would list, read from
// the BIOS parameter block, the directories and the FAT as the FAT format lays them out. Written
// for the tests from the format alone, to judge the diskettes the program leaves behind without
// its own idea of a layout.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kova::test {

struct DosEntry {
    // From the root, parts separated by "/": each part the long name where a valid one goes
    // with the entry, otherwise the short name as DOS tools show it.
    std::string path;
    bool directory = false;
    uint32_t size = 0;
};

struct DosView {
    // Whether DOS takes the boot sector for that of a FAT file system at all.
    bool accepted = false;
    std::optional<std::string> volume_label;
    // Every file and directory, each directory before what it holds.
    std::vector<DosEntry> entries;

    bool sees_files() const { return !entries.empty(); }
    // The entries as mdir's bare listing gives them: "::/NAME", "::/DIR/" for a directory.
    std::vector<std::string> bare_listing() const;
    // A line for a failure message: "not a DOS diskette", "no files" or the entries.
    std::string summary() const;
};

// Where the parts of a FAT file system lie, in bytes from the start of the image.
struct FatPlaces {
    uint64_t fat_offset;  // of the first FAT; the others follow it
    uint32_t fats;
    uint64_t fat_bytes;  // of each FAT
    // The root directory: a fixed area of root_bytes behind the FATs (its entries; the area
    // fills whole sectors up to data_offset), or (FAT32) a chain of clusters from root_cluster
    // on, when root_bytes is 0.
    uint64_t root_offset;
    uint64_t root_bytes;
    uint32_t root_cluster;
    uint64_t data_offset;
    uint64_t cluster_bytes;
    uint32_t clusters;
    unsigned fat_bits;  // 12, 16 or 32

    // Where the root directory begins: its fixed area, or the first cluster of its chain.
    uint64_t root_start() const;
};

// Where the boot sector of `image` puts them, as mtools reads it: logical sectors of any power
// of two from 32 to 8,192 bytes, FAT12, FAT16 and FAT32 (sectors per FAT 0, the 32-bit count at
// 24h and the root directory's first cluster at 2Ch). Nullopt when it leaves the FATs, the root
// directory or the clusters undefined, or puts the root directory past the end of the image.
std::optional<FatPlaces> fat_places(std::span<const uint8_t> image);

// What DOS sees on `image`, a whole diskette image. A boot sector that does not describe a
// usable FAT file system shows nothing.
DosView what_dos_sees(std::span<const uint8_t> image);

}  // namespace kova::test
