#include "format/record_decoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "tests/support/packed_sample.h"

namespace kova {
namespace {

using Bytes = std::vector<uint8_t>;

// The body of a record as a reader meets it: the head's encoding, then the length field when
// the head asks for one.
RecordBody body_of(uint8_t encoding, std::size_t track_bytes, uint16_t packed_length = 0) {
    const RecordBody body = record_body(encoding, track_bytes);
    if (body.length_bytes == 0) {
        return body;
    }
    const std::array<uint8_t, 2> length_field{static_cast<uint8_t>(packed_length),
                                              static_cast<uint8_t>(packed_length >> 8)};
    return packed_record_body(length_field);
}

TEST(RecordBodyTest, EachEncodingSaysWhatFollowsItsHead) {
    struct Case {
        const char* what;
        uint8_t encoding;
        std::size_t track_bytes;
        uint16_t packed_length;
        RecordKind kind;
        std::size_t data_bytes;
        std::size_t dropped_bytes;
        std::size_t record_bytes;
    } cases[] = {
        {"raw on 9 sectors", 0, 4608, 0, RecordKind::raw, 4608, 0, 4611},
        {"raw on 18 sectors", 0, 9216, 0, RecordKind::raw, 9216, 0, 9219},
        {"fill", 1, 9216, 0, RecordKind::fill, 1, 0, 4},
        {"the 60-byte packed sample", 2, 4608, 60, RecordKind::packed, 60, 0, 65},
        {"packed_length 0", 2, 4608, 0, RecordKind::packed, 0, 0, 5},
        {"packed_length at the buffer", 2, 4608, 18432, RecordKind::packed, 18432, 0, 18437},
        {"packed_length one past the buffer", 2, 4608, 18433, RecordKind::packed, 18432, 1, 18438},
        {"the largest packed_length", 2, 4608, 65535, RecordKind::packed, 18432, 47103, 65540},
        {"encoding 3", 3, 4608, 0, RecordKind::unknown, 0, 0, 3},
        {"encoding 7", 7, 9216, 0, RecordKind::unknown, 0, 0, 3},
        {"encoding FFh", 0xFF, 4608, 0, RecordKind::unknown, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RecordBody body = body_of(c.encoding, c.track_bytes, c.packed_length);
        EXPECT_EQ(body.kind, c.kind);
        EXPECT_EQ(body.encoding, c.encoding);
        EXPECT_EQ(body.data_bytes, c.data_bytes);
        EXPECT_EQ(body.dropped_bytes, c.dropped_bytes);
        EXPECT_EQ(body.record_bytes(), c.record_bytes);
        EXPECT_EQ(body.replaces_track(), c.kind == RecordKind::raw || c.kind == RecordKind::fill);
    }
}

TEST(RecordBodyTest, OnlyAPackedRecordHasALengthField) {
    EXPECT_EQ(record_body(0, 4608).length_bytes, 0u);
    EXPECT_EQ(record_body(1, 4608).length_bytes, 0u);
    EXPECT_EQ(record_body(2, 4608).length_bytes, 2u);
    EXPECT_EQ(record_body(9, 4608).length_bytes, 0u);
    // Little-endian: 3Ch 01h is 316.
    const std::array<uint8_t, 2> length_field{0x3C, 0x01};
    EXPECT_EQ(packed_record_body(length_field).packed_length, 316u);
}

// A track of `track_bytes` inside a buffer as large as the program's, every byte 77h as the
// track decoded before left it, so that a test sees what a record kept and that nothing past
// the track was written.
struct RecordDecodeTest : testing::Test {
    RecordDecodeTest() { buffer.fill(0x77); }

    std::span<uint8_t> track(std::size_t track_bytes) {
        return std::span(buffer).first(track_bytes);
    }
    // Whether buffer[from, to) still holds the track before's bytes.
    bool kept(std::size_t from, std::size_t to) const {
        return std::all_of(buffer.begin() + from, buffer.begin() + to,
                           [](uint8_t byte) { return byte == 0x77; });
    }

    std::array<uint8_t, max_track_bytes> buffer;
};

TEST_F(RecordDecodeTest, RawDataIsTheTrack) {
    Bytes data(4608);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i * 7);
    }
    const RecordDecode decode = decode_record(body_of(0, 4608), data, track(4608));
    EXPECT_EQ(decode.produced, 4608u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin()));
    EXPECT_TRUE(kept(4608, buffer.size()));
}

TEST_F(RecordDecodeTest, RawDataReadIntoTheTrackStaysThere) {
    for (std::size_t i = 0; i < 4608; ++i) {
        buffer[i] = static_cast<uint8_t>(i * 3);
    }
    const std::array<uint8_t, max_track_bytes> read = buffer;
    const RecordDecode decode = decode_record(body_of(0, 4608), track(4608), track(4608));
    EXPECT_EQ(decode.produced, 4608u);
    EXPECT_EQ(buffer, read);
}

TEST_F(RecordDecodeTest, AFillByteFillsTheWholeTrack) {
    const std::array<uint8_t, 1> fill_byte{0xE5};
    const RecordDecode decode = decode_record(body_of(1, 9216), fill_byte, track(9216));
    EXPECT_EQ(decode.produced, 9216u);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0xE5; }));
}

TEST_F(RecordDecodeTest, AFillByteReadIntoTheTrackFillsItToo) {
    buffer[0] = 0xF6;
    const RecordDecode decode = decode_record(body_of(1, 4608), track(1), track(4608));
    EXPECT_EQ(decode.produced, 4608u);
    EXPECT_TRUE(
        std::all_of(buffer.begin(), buffer.begin() + 4608, [](uint8_t b) { return b == 0xF6; }));
    EXPECT_TRUE(kept(4608, buffer.size()));
}

TEST_F(RecordDecodeTest, PackedDataKeepsWhatItsRunsDoNotProduce) {
    Bytes letters_and_zeros(4608, 0x00);
    std::copy_n("ABC", 3, letters_and_zeros.begin());
    struct Case {
        const char* what;
        Bytes packed;
        Bytes produced;
        PackedFault fault;
    } cases[] = {
        {"the 60-byte sample, a whole track", test::three_letters_and_zeros(), letters_and_zeros,
         PackedFault::none},
        {"100 bytes of a 4,608-byte track",
         {0x00, 0x64, 0x5A},
         Bytes(100, 0x5A),
         PackedFault::short_of_track},
        {"a copy run alone", {0x02, 0x41, 0x42}, {0x41, 0x42}, PackedFault::short_of_track},
        {"no packed bytes", {}, {}, PackedFault::short_of_track},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        buffer.fill(0x77);
        const RecordBody body = body_of(2, 4608, static_cast<uint16_t>(c.packed.size()));
        const RecordDecode decode = decode_record(body, c.packed, track(4608));
        EXPECT_EQ(decode.produced, c.produced.size());
        EXPECT_EQ(decode.packed.fault, c.fault);
        EXPECT_TRUE(std::equal(c.produced.begin(), c.produced.end(), buffer.begin()));
        EXPECT_TRUE(kept(c.produced.size(), buffer.size()));
    }
}

TEST_F(RecordDecodeTest, APackedRunPastTheTrackIsCutAtItsEnd) {
    // 255 bytes of 5Ah on a track of 100: the run is counted whole, the track only written.
    const Bytes packed = {0x00, 0xFF, 0x5A};
    const RecordDecode decode = decode_record(body_of(2, 100, 3), packed, track(100));
    EXPECT_EQ(decode.produced, 100u);
    EXPECT_EQ(decode.packed.fault, PackedFault::past_track);
    EXPECT_TRUE(
        std::all_of(buffer.begin(), buffer.begin() + 100, [](uint8_t b) { return b == 0x5A; }));
    EXPECT_TRUE(kept(100, buffer.size()));
}

TEST_F(RecordDecodeTest, AnUnknownEncodingLeavesTheTrackAsItWas) {
    const RecordDecode decode = decode_record(body_of(7, 4608), {}, track(4608));
    EXPECT_EQ(decode.produced, 0u);
    EXPECT_TRUE(kept(0, buffer.size()));
}

}  // namespace
}  // namespace kova
