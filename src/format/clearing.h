#pragma once
// Carrying out a clearing plan (clearing_plan.h) on a diskette, by the rules both programs keep:
// each run of sectors on a track in one request, sector by sector where that fails, so that
// every sector that can be written still is; where any sector could not be written and the plan
// left the boot track alone, head 0 of cylinder 0 goes too, boot sector included, as the one sure
// way left to keep DOS from reading the diskette. Every write is attempted whatever became of
// the one before.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "format/clearing_plan.h"

namespace kova {

// Writes `data` (whole sectors) from logical sector `first` on and puts it on the medium; false
// when either fails.
using SectorWriter = std::function<bool(uint32_t first, std::span<const uint8_t> data)>;

struct ClearingOutcome {
    std::vector<uint32_t> failed;  // the sectors that could not be written, in the order tried
    bool boot_sector_cleared = false;

    // Whether DOS can find no file on the diskette: every sector planned was cleared, or the
    // boot sector was, without which DOS reads nothing.
    bool made_unusable() const { return failed.empty() || boot_sector_cleared; }
};

// Makes the writes of `plan` on a medium of `medium` through `write`.
ClearingOutcome carry_out_clearing(const ClearingPlan& plan, ClearedMedium medium,
                                   const SectorWriter& write);

}  // namespace kova
