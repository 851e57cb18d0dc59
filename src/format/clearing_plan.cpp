#include "format/clearing_plan.h"

#include <algorithm>
#include <set>

namespace kova {
namespace {

// The plan as it grows: every sector planned once, in order.
class PlanBuilder {
  public:
    explicit PlanBuilder(ClearedMedium medium) : medium_(medium) {}

    // Zeros over `sectors` not planned yet, in ascending order, a request per run of sectors
    // that follow each other on one track.
    void zeros(std::set<uint32_t> sectors) {
        std::optional<ClearingWrite> run;
        for (uint32_t sector : sectors) {
            if (sector >= medium_.sectors || !planned_.insert(sector).second) {
                continue;
            }
            if (run && run->first + run->count == sector && same_track(run->first, sector)) {
                ++run->count;
                continue;
            }
            if (run) {
                plan_.writes.push_back(*run);
            }
            run = ClearingWrite{sector, 1};
        }
        if (run) {
            plan_.writes.push_back(*run);
        }
    }

    void fat_start(uint32_t sector) {
        if (sector < medium_.sectors && planned_.insert(sector).second) {
            plan_.writes.push_back({sector, 1, true});
        }
    }

    ClearingPlan& plan() { return plan_; }

  private:
    bool same_track(uint32_t a, uint32_t b) const {
        return medium_.sectors_per_track == 0 ||
               a / medium_.sectors_per_track == b / medium_.sectors_per_track;
    }

    ClearedMedium medium_;
    std::set<uint32_t> planned_;
    ClearingPlan plan_;
};

std::set<uint32_t> range(uint32_t first, uint32_t end) {
    std::set<uint32_t> sectors;
    for (uint32_t sector = first; sector < end; ++sector) {
        sectors.insert(sector);
    }
    return sectors;
}

// The FATs and the root directory of `area`.
std::set<uint32_t> whole_area(const FatArea& area) {
    return range(area.first_fat, area.end());
}

}  // namespace

ClearingPlan plan_clearing(const BootLayout& blank, const std::optional<BootLayout>& now,
                           const std::optional<FatArea>& standard, ClearedMedium medium) {
    PlanBuilder builder(medium);
    const bool now_understood = now && now->kind == LayoutKind::understood;
    std::set<uint32_t> rest;
    if (now_understood) {
        const FatArea& area = now->area;
        builder.zeros(range(area.root_start(), area.end()));
        for (uint32_t copy = 0; copy < area.fat_count; ++copy) {
            builder.fat_start(area.first_fat + copy * area.sectors_per_fat);
        }
        builder.plan().fat_starts_of = area;
        rest = whole_area(area);
    } else {
        if (!now || now->kind == LayoutKind::not_understood) {
            builder.zeros(range(0, medium.sectors_per_track));
            builder.plan().clears_boot_track = true;
        }
        if (standard) {
            rest = whole_area(*standard);
        }
    }
    if (blank.kind == LayoutKind::understood) {
        rest.merge(whole_area(blank.area));
    } else if (standard) {
        rest.merge(whole_area(*standard));
    }
    builder.zeros(std::move(rest));
    return std::move(builder.plan());
}

std::vector<ClearingWrite> boot_track_writes(ClearedMedium medium) {
    PlanBuilder builder(medium);
    builder.zeros(range(0, medium.sectors_per_track));
    return builder.plan().writes;
}

std::array<uint8_t, sector_bytes> fat_start_sector(const FatArea& area) {
    std::array<uint8_t, sector_bytes> sector{};
    sector[0] = area.media_descriptor;
    sector[1] = 0xFF;
    sector[2] = 0xFF;
    if (area.wide_entries) {
        sector[3] = 0xFF;
    }
    return sector;
}

}  // namespace kova
