#include "format/held_files.h"

#include <array>
#include <vector>

#include "format/fat_area.h"
#include "platform/dos_directory.h"

namespace kova {

HeldFiles files_held(const SectorReader& read, uint32_t medium_sectors) {
    std::array<uint8_t, sector_bytes> boot{};
    if (!read(0, boot)) {
        return HeldFiles::not_known;
    }
    const BootLayout layout = boot_layout(boot, medium_sectors);
    switch (layout.kind) {
        case LayoutKind::not_fat:
            return HeldFiles::none;
        case LayoutKind::not_understood:
            return HeldFiles::not_known;
        case LayoutKind::understood:
            break;
    }
    std::vector<uint8_t> root(std::size_t{layout.area.root_sectors} * sector_bytes);
    if (!read(layout.area.root_start(), root)) {
        return HeldFiles::not_known;
    }
    return has_entry_in_use(root) ? HeldFiles::some : HeldFiles::none;
}

}  // namespace kova
