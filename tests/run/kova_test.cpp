#include "run/kova.h"

#include <gtest/gtest.h>

#include "run/archive_state.h"
#include "run/diskette_state.h"
#include "tests/platform/test_platform.h"

namespace kova {
namespace {

TEST(KovaTest, BuffersExchangedWithThePlatformHaveFarAddresses) {
    test::TestPlatform test_platform;
    Platform platform = test_platform.platform();
    Kova kova(platform);
    std::span<uint8_t> track = kova.far_memory.resolve({0, track_buffer_segment}, 9216);
    ASSERT_EQ(track.size(), 9216u);
    EXPECT_EQ(track.data(), kova.archive.track_buffer.data());
    EXPECT_TRUE(kova.far_memory.resolve({1, track_buffer_segment}, 9216).empty());
    EXPECT_TRUE(kova.far_memory.resolve({0, 0x4321}, 1).empty());
    EXPECT_EQ(kova.far_memory.resolve({0, boot_buffer_segment}, 512).data(),
              kova.diskette.boot_buffer.data());
}

}  // namespace
}  // namespace kova
