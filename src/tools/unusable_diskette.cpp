#include "tools/unusable_diskette.h"

#include "format/clearing_plan.h"
#include "format/fat_area.h"

namespace kova::tool {

BootSectorBefore read_boot_sector(Drive& drive) {
    std::array<uint8_t, sector_bytes> sector{};
    if (!drive.flush(FlushPoint::before_read) || !drive.read_sectors(0, sector)) {
        return std::nullopt;
    }
    return sector;
}

ClearingOutcome make_unusable(Drive& drive, const BootSectorBefore& before, MediaType media_type) {
    const MediaGeometry& geometry = *media_geometry(media_type);
    const ClearedMedium medium{geometry.sectors_per_track, geometry.total_sectors()};
    // A sector 0 that could not be read before leaves the blank's layout unknown: the plan then
    // clears the format's standard one in its place.
    const BootLayout blank =
        before ? boot_layout(*before, medium.sectors) : BootLayout{LayoutKind::not_fat, {}};
    std::optional<BootLayout> now;
    if (const BootSectorBefore sector = read_boot_sector(drive)) {
        now = boot_layout(*sector, medium.sectors);
    }
    const ClearingPlan plan = plan_clearing(blank, now, standard_fat_area(media_type), medium);
    return carry_out_clearing(
        plan, medium, [&drive](uint32_t first, std::span<const uint8_t> data) {
            return drive.write_sectors(first, data) && drive.flush(FlushPoint::after_sector_write);
        });
}

}  // namespace kova::tool
