#include "format/media.h"

#include <gtest/gtest.h>

namespace kova {
namespace {

TEST(MediaTest, NamesByTypeAndUnknownPastTheTable) {
    const char* names[] = {"Unknown",    "360 Kbyte", "1.2 Mbyte", "720 Kbyte",
                           "1.44 Mbyte", "160 Kbyte", "180 Kbyte", "320 Kbyte"};
    for (unsigned type = 0; type < 8; ++type) {
        EXPECT_EQ(media_name(type), names[type]);
    }
    // A header's type byte can hold anything.
    for (unsigned type : {8u, 9u, 0x80u, 0xFFu, 0x10000u}) {
        EXPECT_EQ(media_name(type), "Unknown") << type;
    }
}

TEST(MediaTest, EveryFormatHasOneRowAndTheTableEndsWithZeros) {
    for (MediaType type = 1; type <= highest_media_type; ++type) {
        const MediaGeometry* row = media_geometry(type);
        ASSERT_NE(row, nullptr) << type;
        EXPECT_EQ(row->type, type);
        EXPECT_EQ(row - media_table.data(), type - 1);
    }
    EXPECT_EQ(media_geometry(0), nullptr);
    EXPECT_EQ(media_geometry(8), nullptr);
    const MediaGeometry& end = media_table.back();
    EXPECT_EQ(end.type | end.media_descriptor | end.heads | end.sectors_per_track | end.cylinders,
              0);
}

}  // namespace
}  // namespace kova
