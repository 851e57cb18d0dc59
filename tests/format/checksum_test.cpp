#include "format/checksum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tests/support/random_bytes.h"

namespace kova {
namespace {

// The definition, one byte at a time.
uint32_t plain_checksum_add(uint32_t& position, std::span<const uint8_t> bytes) {
    uint32_t part = 0;
    for (uint8_t byte : bytes) {
        ++position;
        part += uint32_t{byte} * position;
    }
    return part;
}

// The checksum of an image added track by track, as the transfer adds it.
uint32_t checksum_by_tracks(std::span<const uint8_t> image, std::size_t track_bytes) {
    uint32_t position = 0;
    uint32_t sum = 0;
    for (std::size_t offset = 0; offset < image.size(); offset += track_bytes) {
        sum += checksum_add(position, image.subspan(offset, track_bytes));
    }
    EXPECT_EQ(position, image.size());
    return sum;
}

std::vector<uint8_t> image_with_start(std::size_t size, std::vector<uint8_t> start) {
    std::vector<uint8_t> image(size, 0);
    std::copy(start.begin(), start.end(), image.begin());
    return image;
}

TEST(ChecksumTest, KnownImages) {
    constexpr std::size_t k360 = 368640;
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        uint32_t checksum;
    } cases[] = {
        {"all 00h", std::vector<uint8_t>(k360, 0x00), 0},
        {"61h 62h 63h", image_with_start(k360, {0x61, 0x62, 0x63}), 590},
        {"first two exchanged", image_with_start(k360, {0x62, 0x61, 0x63}), 589},
        {"360K of 01h, the sum wraps", std::vector<uint8_t>(k360, 0x01), 3523399680u},
        {"360K of FFh", std::vector<uint8_t>(k360, 0xFF), 818753536u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(checksum_by_tracks(c.image, 4608), c.checksum);
        EXPECT_EQ(image_checksum(c.image), c.checksum);
    }
}

TEST(ChecksumTest, TwoHalvesGiveTheWhole) {
    const std::vector<uint8_t> track = test::random_bytes(9216, 7);
    uint32_t whole_position = 9216;
    const uint32_t whole = checksum_add(whole_position, track);
    uint32_t position = 9216;
    uint32_t halves = checksum_add(position, std::span(track).first(4608));
    EXPECT_EQ(position, 9216u + 4608u);
    halves += checksum_add(position, std::span(track).subspan(4608));
    EXPECT_EQ(halves, whole);
    EXPECT_EQ(position, whole_position);
}

TEST(ChecksumTest, LengthZeroAddsNothing) {
    uint32_t position = 12345;
    EXPECT_EQ(checksum_add(position, {}), 0u);
    EXPECT_EQ(position, 12345u);
}

TEST(ChecksumTest, EqualsThePlainLoopForEveryLength) {
    std::mt19937 random(1);
    std::vector<uint8_t> bytes(9216);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(random());
    }
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
        // Positions up to the end of the largest image, and some where the weights wrap.
        const uint32_t start = (length % 3 == 0) ? static_cast<uint32_t>(random()) % 1474560
                                                 : static_cast<uint32_t>(random());
        uint32_t position = start;
        uint32_t plain_position = start;
        const std::span<const uint8_t> piece = std::span(bytes).first(length);
        ASSERT_EQ(checksum_add(position, piece), plain_checksum_add(plain_position, piece))
            << "length " << length << ", position " << start;
        ASSERT_EQ(position, plain_position);
    }
}

// The sum is taken in blocks with narrow weights inside: the largest bytes at every length must
// not overflow them, and the block edges must not shift a weight.
TEST(ChecksumTest, EqualsThePlainLoopForLargestBytesAtEveryLength) {
    const std::vector<uint8_t> bytes(9216, 0xFF);
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
        const uint32_t start = 0xFFFFFFFFu - static_cast<uint32_t>(length);
        uint32_t position = start;
        uint32_t plain_position = start;
        const std::span<const uint8_t> piece = std::span(bytes).first(length);
        ASSERT_EQ(checksum_add(position, piece), plain_checksum_add(plain_position, piece))
            << "length " << length;
        ASSERT_EQ(position, plain_position);
    }
}

// A filled run's closed form against the bytes themselves: every value that matters (00h, 01h,
// the largest), lengths up to a track and beyond, positions from 0 to where the weights wrap.
TEST(ChecksumTest, FillEqualsTheSumOfTheFilledBytes) {
    std::mt19937 random(3);
    const uint32_t lengths[] = {0, 1, 2, 3, 1023, 1024, 1025, 4608, 9215, 9216, 18432, 65537};
    const uint32_t fixed_positions[] = {
        0, 1, 1474560 - 9216, 0x7FFFFFFFu, 0xFFFFFFFFu - 9216, 0xFFFFFFFFu - 1, 0xFFFFFFFFu};
    for (const uint8_t value : {0x00, 0x01, 0xF6, 0xFF, 0x80}) {
        for (const uint32_t length : lengths) {
            const std::vector<uint8_t> bytes(length, value);
            std::vector<uint32_t> positions(std::begin(fixed_positions), std::end(fixed_positions));
            for (int i = 0; i < 20; ++i) {
                positions.push_back(static_cast<uint32_t>(random()));
                positions.push_back(0xFFFFFFFFu - static_cast<uint32_t>(random() % (length + 1)));
            }
            for (const uint32_t start : positions) {
                uint32_t position = start;
                uint32_t filled_position = start;
                ASSERT_EQ(checksum_fill(filled_position, value, length),
                          checksum_add(position, bytes))
                    << "value " << int{value} << ", length " << length << ", position " << start;
                ASSERT_EQ(filled_position, position);
            }
        }
    }
}

// Around the wrap of a whole 2^32 positions, where the halved triangle number must not lose the
// top bit: one run longer than 2^31 against its pieces added one by one.
TEST(ChecksumTest, FillOfAVeryLongRunEqualsItsPieces) {
    const uint32_t length = 0xC0000001u;
    uint32_t whole_position = 12345;
    const uint32_t whole = checksum_fill(whole_position, 0xF6, length);
    uint32_t position = 12345;
    uint32_t pieces = 0;
    for (uint32_t left = length; left > 0;) {
        const uint32_t piece = std::min<uint32_t>(left, 0x10000001u);
        pieces += checksum_fill(position, 0xF6, piece);
        left -= piece;
    }
    EXPECT_EQ(whole, pieces);
    EXPECT_EQ(whole_position, position);
}

}  // namespace
}  // namespace kova
