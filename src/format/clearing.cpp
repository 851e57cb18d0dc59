#include "format/clearing.h"

#include <algorithm>
#include <array>

namespace kova {
namespace {

// Makes `writes`, adding the sectors that could not be written to `failed`.
void make_writes(const std::vector<ClearingWrite>& writes, std::span<const uint8_t> fat_start,
                 const SectorWriter& write, std::vector<uint32_t>& failed) {
    for (const ClearingWrite& planned : writes) {
        // Zeros for the run, a track at most.
        const std::vector<uint8_t> zeros(std::size_t{planned.count} * sector_bytes);
        const std::span<const uint8_t> data = planned.fat_start ? fat_start : zeros;
        if (write(planned.first, data)) {
            continue;
        }
        for (uint32_t sector = planned.first; sector < planned.first + planned.count; ++sector) {
            const auto one = data.subspan((sector - planned.first) * sector_bytes, sector_bytes);
            if (planned.count == 1 || !write(sector, one)) {
                failed.push_back(sector);
            }
        }
    }
}

}  // namespace

ClearingOutcome carry_out_clearing(const ClearingPlan& plan, ClearedMedium medium,
                                   const SectorWriter& write) {
    const std::array<uint8_t, sector_bytes> fat_start = fat_start_sector(plan.fat_starts_of);
    ClearingOutcome outcome;
    make_writes(plan.writes, fat_start, write, outcome.failed);
    std::vector<ClearingWrite> boot_track;
    if (!outcome.failed.empty() && !plan.clears_boot_track) {
        // A root directory sector that could not be cleared still lists its files.
        boot_track = boot_track_writes(medium);
        make_writes(boot_track, fat_start, write, outcome.failed);
    }
    outcome.boot_sector_cleared =
        (plan.clears_boot_track || !boot_track.empty()) &&
        std::find(outcome.failed.begin(), outcome.failed.end(), 0) == outcome.failed.end();
    return outcome;
}

}  // namespace kova
