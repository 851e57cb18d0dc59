#pragma once
// What DOS sees on a FAT12 diskette image: the files and directories it would list, read from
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

// Where the parts of a FAT file system lie, in sectors of 512 bytes.
struct FatPlaces {
    uint32_t fat_start;  // of the first FAT; the others follow it
    uint32_t fats;
    uint32_t fat_sectors;  // of each FAT
    uint32_t root_start;
    uint32_t root_entries;
    uint32_t data_start;
    uint32_t sectors_per_cluster;
    uint32_t clusters;
};

// Where the boot sector of `image` puts them; nullopt when it leaves the FATs, the root
// directory or the clusters undefined.
std::optional<FatPlaces> fat_places(std::span<const uint8_t> image);

// What DOS sees on `image`, a whole diskette image. A boot sector that does not describe a
// usable FAT file system shows nothing.
DosView what_dos_sees(std::span<const uint8_t> image);

}  // namespace kova::test
