#include "platform/far_memory.h"

#include <gtest/gtest.h>

#include <array>

namespace kova {
namespace {

class FarMemoryTest : public ::testing::Test {
  protected:
    FarMemoryTest() {
        memory.map(0x1000, first);
        memory.map(0x2000, second);
    }

    std::array<uint8_t, 16> first{};
    std::array<uint8_t, 4> second{};
    FarMemory memory;
};

TEST_F(FarMemoryTest, AddressesResolveInsideTheirOwnBufferOnly) {
    EXPECT_EQ(memory.resolve({0, 0x1000}, 16).data(), first.data());
    EXPECT_EQ(memory.resolve({4, 0x1000}, 12).data(), first.data() + 4);
    EXPECT_EQ(memory.resolve({16, 0x1000}, 0).size(), 0u);  // an empty range at the end
    EXPECT_TRUE(memory.resolve({4, 0x1000}, 13).empty());   // one byte past the buffer
    EXPECT_TRUE(memory.resolve({17, 0x1000}, 0).empty());
    EXPECT_TRUE(memory.resolve({0xFFFF, 0x1000}, 2).empty());
    EXPECT_EQ(memory.resolve({1, 0x2000}, 3).data(), second.data() + 1);
    EXPECT_TRUE(memory.resolve({0, 0x3000}, 1).empty());  // a segment no buffer has
}

TEST_F(FarMemoryTest, MappingASegmentAgainReplacesItsBuffer) {
    memory.map(0x1000, second);
    EXPECT_EQ(memory.resolve({0, 0x1000}, 4).data(), second.data());
    EXPECT_TRUE(memory.resolve({0, 0x1000}, 16).empty());
    EXPECT_EQ(memory.resolve({0, 0x2000}, 4).data(), second.data());
}

}  // namespace
}  // namespace kova
