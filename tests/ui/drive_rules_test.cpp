#include "ui/drive_rules.h"

#include <gtest/gtest.h>

namespace kova {
namespace {

// The table of drive types against media types: N no, Y yes, W yes with the warning.
TEST(DriveRulesTest, EveryDriveTypeAgainstEveryMediaType) {
    // Columns: media types 0 (unknown) to 8 (past the table).
    const char* const rows[] = {
        /* 0 none    */ "NNNNNNNNN",
        /* 1 360K    */ "WYNNNNNNN",
        /* 2 1.2M    */ "WWYNNNNNN",
        /* 3 720K    */ "NNNYWNNNN",
        /* 4 1.44M   */ "NNNWYNNNN",
        /* 5         */ "NNNWWNNNN",
        /* 15        */ "NNNWWNNNN",
    };
    const unsigned drive_types[] = {0, 1, 2, 3, 4, 5, 15};
    for (int r = 0; r < 7; ++r) {
        for (unsigned m = 0; m <= 8; ++m) {
            DriveFit fit = drive_fit(drive_types[r], m);
            char got = !fit.takes ? 'N' : fit.needs_warning ? 'W' : 'Y';
            EXPECT_EQ(got, rows[r][m]) << "drive type " << drive_types[r] << ", media " << m;
        }
    }
}

TEST(DriveRulesTest, AutomaticChoiceTakesTheFirstDriveThatFitsWarningOrNot) {
    struct Case {
        unsigned a, b, media;
        char expected;
    } cases[] = {
        {4, 0, 4, 'A'}, {4, 3, 3, 'A'},  // A: needs the warning and is still chosen
        {1, 2, 2, 'B'}, {2, 0, 1, 'A'}, {0, 1, 1, 'B'}, {3, 4, 4, 'A'}, {0, 5, 3, 'B'},
        {1, 1, 2, 0},                  // 1.2M image, 360K drives only
        {3, 4, 2, 0},   {1, 2, 4, 0},  // 1.44M image, 5.25-inch drives only
        {2, 2, 5, 0},   {4, 4, 6, 0},   {2, 4, 7, 0},   {2, 4, 9, 0},   {0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(automatic_drive(c.a, c.b, c.media), c.expected)
            << "A " << c.a << ", B " << c.b << ", media " << c.media;
    }
}

}  // namespace
}  // namespace kova
