#include "platform/far_memory.h"

#include <gtest/gtest.h>

#include <array>

namespace kova {
namespace {

TEST(FarMemoryTest, AddressesResolveInsideTheirOwnBufferOnly) {
    std::array<uint8_t, 16> first{};
    std::array<uint8_t, 4> second{};
    FarMemory memory;
    memory.map(0x1000, first);
    memory.map(0x2000, second);

    EXPECT_EQ(memory.resolve({0, 0x1000}, 16).data(), first.data());
    EXPECT_EQ(memory.resolve({4, 0x1000}, 12).data(), first.data() + 4);
    EXPECT_EQ(memory.resolve({16, 0x1000}, 0).size(), 0u);  // an empty range at the end
    EXPECT_TRUE(memory.resolve({4, 0x1000}, 13).empty());   // one byte past the buffer
    EXPECT_TRUE(memory.resolve({17, 0x1000}, 0).empty());
    EXPECT_TRUE(memory.resolve({0xFFFF, 0x1000}, 2).empty());
    EXPECT_EQ(memory.resolve({1, 0x2000}, 3).data(), second.data() + 1);
    EXPECT_TRUE(memory.resolve({0, 0x3000}, 1).empty());  // a segment no buffer has
}

TEST(FarMemoryTest, MappingASegmentAgainReplacesItsBuffer) {
    std::array<uint8_t, 8> before{};
    std::array<uint8_t, 2> after{};
    FarMemory memory;
    memory.map(0x1000, before);
    memory.map(0x1000, after);
    EXPECT_EQ(memory.resolve({0, 0x1000}, 2).data(), after.data());
    EXPECT_TRUE(memory.resolve({0, 0x1000}, 8).empty());
}

}  // namespace
}  // namespace kova
