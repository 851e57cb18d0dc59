#include "platform/linux/blank_image.h"

#include <array>
#include <vector>

#include "platform/dos_directory.h"
#include "platform/little_endian.h"

namespace kova::linux_provider {
namespace {

constexpr std::size_t sector = 512;

bool is_power_of_two(unsigned value) {
    return value != 0 && (value & (value - 1)) == 0;
}

}  // namespace

bool holds_no_files(const ImageReader& read, uint64_t image_bytes) {
    std::array<uint8_t, sector> boot;
    if (image_bytes < sector || !read(0, boot)) {
        return false;
    }
    uint16_t bytes_per_sector = get_le16(boot, 0x0B);
    uint8_t sectors_per_cluster = boot[0x0D];
    uint16_t reserved = get_le16(boot, 0x0E);
    uint8_t fat_count = boot[0x10];
    uint16_t root_entries = get_le16(boot, 0x11);
    uint16_t sectors_per_fat = get_le16(boot, 0x16);
    if (bytes_per_sector != sector || !is_power_of_two(sectors_per_cluster) || reserved == 0 ||
        fat_count == 0 || fat_count > 2 || root_entries == 0 || sectors_per_fat == 0) {
        return false;
    }
    uint64_t root_start = (uint64_t{reserved} + uint64_t{fat_count} * sectors_per_fat) * sector;
    std::vector<uint8_t> root(std::size_t{root_entries} * directory_entry_bytes);
    if (root_start + root.size() > image_bytes || !read(root_start, root)) {
        return false;
    }
    return !has_entry_in_use(root);
}

}  // namespace kova::linux_provider
