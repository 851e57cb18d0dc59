#pragma once
// Diskettes of many FAT layouts that the program did not make: blanks made by mkfs.fat and
// images filled by mcopy, each checked by fsck.fat (by mdir where fsck.fat takes no three
// FATs), made once per test process and kept in one temporary directory.

#include <compare>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kova::test {

// A diskette format as DOS knows it.
struct DisketteFormat {
    int media_type;  // the archive header's number for it, 1 to 7
    const char* name;
    unsigned kilobytes;
    unsigned heads;
    unsigned sectors_per_track;
    uint8_t media_descriptor;
    // The layout DOS's own FORMAT gives it, with 2 FATs and 1 reserved sector.
    unsigned standard_sectors_per_cluster;
    unsigned standard_root_entries;

    std::size_t bytes() const { return std::size_t{kilobytes} * 1024; }
};

// The format of media type 1 (360K), 2 (1.2M), 3 (720K), 4 (1.44M), 5 (160K), 6 (180K) or
// 7 (320K).
const DisketteFormat& diskette_format(int media_type);

// The media types of the double-sided formats: 360K, 720K, 1.2M and 1.44M.
inline constexpr int double_sided_formats[] = {1, 3, 2, 4};

// What mkfs.fat is asked for; it may round the root directory up to whole sectors and size the
// FATs itself. Sectors per cluster and reserved sectors count logical sectors.
struct FatLayout {
    int media_type = 4;
    unsigned fats = 2;
    unsigned root_entries = 224;  // not asked for with FAT32, which keeps its root in clusters
    unsigned sectors_per_cluster = 1;
    unsigned reserved_sectors = 1;
    unsigned sector_size = 512;  // of a logical sector: 512, 1024, 2048 or 4096 bytes
    bool fat32 = false;

    auto operator<=>(const FatLayout&) const = default;
    // Whether mtools reads diskettes of the layout: it takes a FAT32 diskette's FAT for a 12-bit
    // one, so fsck.fat alone judges those.
    bool mtools_reads() const { return !fat32; }
    // The format and the mkfs.fat options, as "1.44M -f 2 -r 224 -s 1 -R 1", with "-S 1024"
    // and "-F 32" where they are asked for.
    std::string name() const;
};

FatLayout standard_layout(int media_type);

// The layouts the tests draw from for `media_type`, the standard one first: 1 to 3 FATs, 16 to
// 512 root entries, 1 to 8 sectors per cluster and 1 to 32 reserved sectors, each range to its
// ends, the layouts that blanks were seen with in the field (one FAT with 16 root entries,
// 8 sectors per cluster, 4 sectors per cluster with 32 root entries, 32 reserved sectors),
// logical sectors of 1,024, 2,048 and 4,096 bytes, and FAT32.
std::vector<FatLayout> layout_pool(int media_type);

// A layout of the pool of `media_type`: the standard one about one time in four, otherwise any.
FatLayout random_layout(int media_type, std::mt19937& random);

// Why the layouts cannot be made here ("mkfs.fat is not installed", ...); nullopt when they can.
std::optional<std::string> missing_fat_tools();

// The blank diskette of `layout`. Throws std::runtime_error, with what the tool said, when a
// tool fails or does not accept what it made.
const std::vector<uint8_t>& blank_image(const FatLayout& layout);

// The blank of `layout` with a volume label and files put on by mcopy: text from the
// repository, random data filling about a third of the diskette, a file with a long name, an
// empty file and a subdirectory with one of its own. Throws as blank_image does.
const std::vector<uint8_t>& filled_image(const FatLayout& layout);

// A parameter of a blank's boot sector set to 0, as on diskettes seen in the field.
enum class BootDefect { none, no_fats, no_fat_sectors, no_root_entries };

// `blank` with `defect` in its boot sector.
std::vector<uint8_t> with_defect(std::vector<uint8_t> blank, BootDefect defect);
const char* defect_name(BootDefect defect);

}  // namespace kova::test
