#include "format/clearing.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "format/blank_format.h"

namespace kova {
namespace {

// A standard 1.44M diskette whose writes fail for the sectors in `failing`; the requests made,
// in order: "19-32" for sectors 19 to 32 in one request, "18" for one, "!" behind a failed one.
struct Attempt {
    std::string requests;
    ClearingOutcome outcome;
};

Attempt clear_144m(const std::set<uint32_t>& failing) {
    const ClearedMedium medium{18, 2880};
    const BootLayout layout = boot_layout(*standard_boot_sector(4), medium.sectors);
    const ClearingPlan plan = plan_clearing(layout, layout, standard_fat_area(4), medium);
    Attempt attempt;
    attempt.outcome =
        carry_out_clearing(plan, medium, [&](uint32_t first, std::span<const uint8_t> data) {
            const auto count = static_cast<uint32_t>(data.size() / sector_bytes);
            bool written = true;
            for (uint32_t sector = first; sector < first + count; ++sector) {
                written = written && failing.count(sector) == 0;
            }
            attempt.requests += (attempt.requests.empty() ? "" : " ") + std::to_string(first) +
                                (count > 1 ? "-" + std::to_string(first + count - 1) : "") +
                                (written ? "" : "!");
            return written;
        });
    return attempt;
}

TEST(ClearingTest, WhatIsMadeAndWhetherTheDisketteIsUnusable) {
    struct Case {
        std::set<uint32_t> failing;
        const char* requests;
        bool made_unusable;
    } cases[] = {
        {{}, "19-32 1 10 2-9 11-17 18", true},
        // A root directory sector: the others of its run one by one, then the boot track.
        {{20}, "19-32! 19 20! 21 22 23 24 25 26 27 28 29 30 31 32 1 10 2-9 11-17 18 0-17", true},
        // A root directory sector and the boot sector: files stay listed.
        {{20, 0},
         "19-32! 19 20! 21 22 23 24 25 26 27 28 29 30 31 32 1 10 2-9 11-17 18 0-17! 0! 1 2 3 4 5 "
         "6 7 8 9 10 11 12 13 14 15 16 17",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requests);
        const Attempt attempt = clear_144m(c.failing);
        EXPECT_EQ(attempt.requests, c.requests);
        EXPECT_EQ(attempt.outcome.made_unusable(), c.made_unusable);
        EXPECT_EQ(std::set<uint32_t>(attempt.outcome.failed.begin(), attempt.outcome.failed.end()),
                  c.failing);
    }
}

}  // namespace
}  // namespace kova
