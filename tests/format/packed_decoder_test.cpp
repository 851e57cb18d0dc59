#include "format/packed_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "format/packed_encoder.h"
#include "tests/support/packed_sample.h"

namespace kova {
namespace {

// A track buffer as large as the program's, holding the bytes of "the track decoded before".
struct DecodeFixture : testing::Test {
    DecodeFixture() {
        before.fill(0x77);
        track = before;
    }

    PackedDecode decode(const std::vector<uint8_t>& packed, uint16_t track_bytes = 4608) {
        return decode_packed(packed, track, track_bytes);
    }
    // The bytes of track[from, to) are still those of the track before.
    bool kept(std::size_t from, std::size_t to) const {
        return std::equal(track.begin() + from, track.begin() + to, before.begin() + from);
    }

    std::array<uint8_t, 9216> before;
    std::array<uint8_t, 9216> track;
};

TEST_F(DecodeFixture, SixtyBytesGiveAWholeTrack) {
    const std::vector<uint8_t> packed = test::three_letters_and_zeros();
    ASSERT_EQ(packed.size(), 60u);

    const PackedDecode result = decode(packed);
    EXPECT_EQ(result.fault, PackedFault::none);
    EXPECT_EQ(result.produced, 4608u);
    EXPECT_EQ(result.consumed, 60u);
    EXPECT_EQ(track[0], 0x41);
    EXPECT_EQ(track[1], 0x42);
    EXPECT_EQ(track[2], 0x43);
    EXPECT_TRUE(
        std::all_of(track.begin() + 3, track.begin() + 4608, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(kept(4608, 9216));
}

TEST_F(DecodeFixture, WellFormedRunShapes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> packed;
        std::vector<uint8_t> track;
    } cases[] = {
        {"a repeat run behind an empty copy run",
         {0x00, 0x10, 0x5A},
         std::vector<uint8_t>(16, 0x5A)},
        {"a copy run behind nothing, an empty repeat",
         {0x02, 0x41, 0x42, 0x00, 0x5A, 0x01, 0x43},
         {0x41, 0x42, 0x43}},
        {"the last pair is its copy run alone",
         {0x01, 0x41, 0x02, 0x42, 0x01, 0x43},
         {0x41, 0x42, 0x42, 0x43}},
        {"two empty runs between", {0x01, 0x41, 0x00, 0x00, 0x00, 0x02, 0x42}, {0x41, 0x42, 0x42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        track = before;
        const auto track_bytes = static_cast<uint16_t>(c.track.size());
        const PackedDecode result = decode(c.packed, track_bytes);
        EXPECT_EQ(result.fault, PackedFault::none);
        EXPECT_EQ(result.produced, c.track.size());
        EXPECT_EQ(result.consumed, c.packed.size());
        EXPECT_TRUE(std::equal(c.track.begin(), c.track.end(), track.begin()));
        EXPECT_TRUE(kept(c.track.size(), track.size()));
    }
}

TEST_F(DecodeFixture, NoPackedBytesKeepTheWholeTrack) {
    const PackedDecode result = decode({});
    EXPECT_EQ(result.fault, PackedFault::short_of_track);
    EXPECT_EQ(result.produced, 0u);
    EXPECT_TRUE(kept(0, 9216));
}

TEST_F(DecodeFixture, ShortDataKeepsTheRestOfTheTrackBefore) {
    const PackedDecode result = decode({0x00, 0x64, 0x11});  // 100 bytes of 11h
    EXPECT_EQ(result.fault, PackedFault::short_of_track);
    EXPECT_EQ(result.produced, 100u);
    EXPECT_EQ(result.fault_offset, 3u);
    EXPECT_TRUE(
        std::all_of(track.begin(), track.begin() + 100, [](uint8_t b) { return b == 0x11; }));
    EXPECT_TRUE(kept(100, 9216));
}

// Malformed data: nothing is written past the track or read past the packed bytes (the sanitizer
// build checks the reads; `packed` is an exact-size vector), and the decoder says what it met.
TEST_F(DecodeFixture, MalformedDataStaysInsideBothBuffers) {
    struct Case {
        const char* what;
        std::vector<uint8_t> packed;
        uint16_t track_bytes;
        PackedFault fault;
        uint32_t produced;
        uint32_t fault_offset;
        std::size_t written;  // track bytes changed, from 0
    } cases[] = {
        {"a repeat run past the track",
         {0x00, 0xFF, 0x01},
         100,
         PackedFault::past_track,
         255,
         1,
         100},
        {"a copy run past the track", {0x05, 1, 2, 3, 4, 5}, 3, PackedFault::past_track, 5, 0, 3},
        {"a run past the whole buffer",
         {0x00, 0xFF, 0x01, 0x00, 0xFF, 0x02},
         9216,
         PackedFault::short_of_track,
         510,
         6,
         510},
        {"a repeat past the end of the largest track",
         {0x00, 0xFF, 0x01},
         65535,
         PackedFault::short_of_track,
         255,
         3,
         255},
        {"a copy run beyond the packed bytes",
         {0x09, 1, 2, 3},
         100,
         PackedFault::past_data,
         3,
         0,
         3},
        {"a repeat count as the last byte",
         {0x01, 0x41, 0x07},
         100,
         PackedFault::past_data,
         1,
         2,
         1},
        {"bytes left over behind a full track",
         {0x02, 1, 2, 0x00, 0x00},
         2,
         PackedFault::left_over,
         2,
         3,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        track = before;
        const PackedDecode result = decode(c.packed, c.track_bytes);
        EXPECT_EQ(result.fault, c.fault);
        EXPECT_EQ(result.produced, c.produced);
        EXPECT_EQ(result.fault_offset, c.fault_offset);
        EXPECT_FALSE(kept(c.written - 1, c.written));
        EXPECT_TRUE(kept(c.written, 9216));
    }
}

TEST_F(DecodeFixture, NeverWritesPastTrackBytesInsideTheBuffer) {
    // 255 bytes of 02h for a track of 4,608 after 4,590: the last 237 would go past the track.
    std::vector<uint8_t> packed = {0x00};
    for (int i = 0; i < 18; ++i) {
        packed.insert(packed.end(), {0xFF, 0x01, 0x00});
    }
    packed.insert(packed.end(), {0xFF, 0x02});
    const PackedDecode result = decode(packed);
    EXPECT_EQ(result.fault, PackedFault::past_track);
    EXPECT_EQ(result.produced, 19u * 255u);
    EXPECT_EQ(track[4589], 0x01);
    EXPECT_EQ(track[4590], 0x02);
    EXPECT_EQ(track[4607], 0x02);
    EXPECT_TRUE(kept(4608, 9216));
}

// Every decoder takes the pairs of the interior without testing each run and stores them in
// pieces that reach past the run; decode_packed_exact tests every run and stores exactly. Each
// must leave the same bytes and say the same about the data, wherever the data is cut short
// (the pieces of the interior's last runs then reach past the bytes produced), whatever track
// length it is decoded for, for junk, and whatever the buffer held before.
TEST(FastDecodeTest, SameBytesAndResultAsTheExactDecoder) {
    std::mt19937 random(13);
    // A track of text lines, each indented by a run of blanks, and one of random bytes with
    // random runs in it: long and short copy and repeat runs.
    std::vector<uint8_t> text;
    for (int line = 0; text.size() < 9216; ++line) {
        text.insert(text.end(), static_cast<std::size_t>(line % 5) * 4, ' ');
        for (int i = 0, length = static_cast<int>(random() % 90); i < length; ++i) {
            text.push_back(static_cast<uint8_t>('a' + random() % 26));
        }
        text.push_back('\n');
    }
    text.resize(9216);
    std::vector<uint8_t> mixed(9216);
    for (std::size_t i = 0; i < mixed.size();) {
        const std::size_t run = 1 + random() % 300;
        const auto value = static_cast<uint8_t>(random());
        for (std::size_t j = 0; j < run && i < mixed.size(); ++j, ++i) {
            mixed[i] = random() % 2 == 0 ? value : static_cast<uint8_t>(random());
        }
    }
    std::vector<uint8_t> junk(12000);
    for (uint8_t& byte : junk) {
        byte = static_cast<uint8_t>(random());
    }
    // Pairs that produce nothing, many in a row, among pairs that do: the data may end where
    // hundreds of packed bytes behind the interior produce fewer bytes than a piece covers.
    std::vector<uint8_t> empty_pairs;
    while (empty_pairs.size() < 6000) {
        const bool empty = random() % 8 != 0;
        for (int pair = 0, pairs = 1 + static_cast<int>(random() % 150); pair < pairs; ++pair) {
            const auto copy = static_cast<uint8_t>(empty ? 0 : random() % 100);
            empty_pairs.push_back(copy);
            for (int i = 0; i < copy; ++i) {
                empty_pairs.push_back(static_cast<uint8_t>(random()));
            }
            empty_pairs.insert(empty_pairs.end(), {static_cast<uint8_t>(empty ? 0 : random() % 4),
                                                   static_cast<uint8_t>(random())});
        }
    }

    std::array<uint8_t, 9216> before;
    for (const NamedPackedDecoder& decoder : packed_decoders()) {
        SCOPED_TRACE(decoder.name);
        for (const std::vector<uint8_t>& packed :
             {pack_track(text), pack_track(mixed), junk, empty_pairs}) {
            for (const uint16_t track_bytes : {uint16_t{9216}, uint16_t{4608}, uint16_t{600}}) {
                for (uint8_t& byte : before) {
                    byte = static_cast<uint8_t>(random());
                }
                // Every length up to 1,200 bytes, then one in a few.
                for (std::size_t length = 0; length <= packed.size();
                     length += length < 1200 ? 1 : 1 + random() % 64) {
                    const std::vector<uint8_t> cut(packed.begin(), packed.begin() + length);
                    std::array<uint8_t, 9216> fast = before;
                    std::array<uint8_t, 9216> exact = before;
                    const PackedDecode a = decoder.decoder(cut, fast, track_bytes);
                    const PackedDecode b = decode_packed_exact(cut, exact, track_bytes);
                    ASSERT_TRUE(a.fault == b.fault && a.produced == b.produced &&
                                a.consumed == b.consumed && a.fault_offset == b.fault_offset)
                        << "track of " << track_bytes << ", " << length << " packed bytes";
                    ASSERT_EQ(fast, exact)
                        << "track of " << track_bytes << ", " << length << " packed bytes";
                }
            }
        }
    }
}

// The interior stores each run in whole pieces, the next run storing the bytes past it again.
// Data whose last runs produce nothing leaves the bytes past the interior's last run to nobody:
// they must be what the buffer held before, as the exact decoder leaves them. Here 200 pairs
// produce a byte copied and one repeated each, and the 120 pairs behind them nothing, so the
// interior, which stops where fewer than 259 packed bytes (and more for wider pieces) follow,
// ends among the empty pairs, its pieces past the track's 400th byte.
TEST(FastDecodeTest, BytesPastShortDataKeepTheirValueBehindTheInterior) {
    std::vector<uint8_t> packed;
    for (int pair = 0; pair < 200; ++pair) {
        packed.insert(packed.end(), {0x01, static_cast<uint8_t>(pair), 0x01, 0xEE});
    }
    for (int pair = 0; pair < 120; ++pair) {
        packed.insert(packed.end(), {0x00, 0x00, 0x00});
    }
    for (const NamedPackedDecoder& decoder : packed_decoders()) {
        SCOPED_TRACE(decoder.name);
        std::array<uint8_t, 9216> track;
        track.fill(0x77);
        const PackedDecode result = decoder.decoder(packed, track, 9216);
        EXPECT_EQ(result.fault, PackedFault::short_of_track);
        EXPECT_EQ(result.produced, 400u);
        EXPECT_EQ(track[398], 199);
        EXPECT_EQ(track[399], 0xEE);
        EXPECT_TRUE(
            std::all_of(track.begin() + 400, track.end(), [](uint8_t b) { return b == 0x77; }));
    }
}

TEST(FastDecodeTest, ExactFirstFastestLast) {
    const std::vector<NamedPackedDecoder>& decoders = packed_decoders();
    ASSERT_FALSE(decoders.empty());
    EXPECT_STREQ(decoders.front().name, "exact");
}

}  // namespace
}  // namespace kova
