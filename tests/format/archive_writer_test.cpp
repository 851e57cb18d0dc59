#include "format/archive_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "format/checksum.h"
#include "format/packed_decoder.h"
#include "format/packed_encoder.h"

namespace kova {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes random_bytes(std::size_t size, uint32_t seed, unsigned values = 256) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(random() % values);
    }
    return bytes;
}

Bytes concat(std::initializer_list<Bytes> pieces) {
    Bytes all;
    for (const Bytes& piece : pieces) {
        all.insert(all.end(), piece.begin(), piece.end());
    }
    return all;
}

ArchiveHeader header_of_type(uint8_t media_type) {
    HeaderFields fields;
    fields.media_type = media_type;
    return make_header(fields);
}

Bytes run(std::size_t count, uint8_t value) {
    return Bytes(count, value);
}

// Decodes packed data over a track of a marker byte; the track must come back exactly, and the
// data must end exactly at its end.
void expect_decodes_to(const Bytes& packed, const Bytes& track) {
    Bytes decoded(9216, 0xA5);
    const PackedDecode result = decode_packed(packed, decoded, static_cast<uint16_t>(track.size()));
    EXPECT_EQ(result.fault, PackedFault::none);
    EXPECT_EQ(result.consumed, packed.size());
    EXPECT_TRUE(std::equal(track.begin(), track.end(), decoded.begin()));
}

// The fewest packed bytes for `track`, trying every length of every run.
std::size_t shortest_packed_length(const Bytes& track) {
    const std::size_t n = track.size();
    const std::size_t infinite = 1 << 30;
    std::vector<std::size_t> copy(n + 1, infinite);
    std::vector<std::size_t> repeat(n + 1, infinite);
    copy[n] = repeat[n] = 0;
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t count = 1; count <= 255 && i + count <= n; ++count) {
            copy[i] = std::min(copy[i], 1 + count + repeat[i + count]);
        }
        for (std::size_t count = 1;
             count <= 255 && i + count <= n && track[i + count - 1] == track[i]; ++count) {
            repeat[i] = std::min(repeat[i], 2 + copy[i + count]);
        }
        // Empty runs: a copy run of 0 before a repeat, a repeat of 0 before a copy.
        copy[i] = std::min(copy[i], 1 + repeat[i]);
        repeat[i] = std::min(repeat[i], 2 + copy[i]);
    }
    return copy[0];
}

struct TrackCase {
    const char* what;
    Bytes track;
};

std::vector<TrackCase> structured_tracks() {
    Bytes alternating(9216);
    for (std::size_t i = 0; i < alternating.size(); ++i) {
        alternating[i] = i % 2 ? 0xAA : 0x55;
    }
    return {
        {"all one byte", run(9216, 0xF6)},
        {"all zero, 512", run(512, 0x00)},
        {"runs at both ends", concat({run(300, 0xE5), random_bytes(4008, 1), run(300, 0x00)})},
        {"a run of 255", concat({random_bytes(10, 2), run(255, 0x11), random_bytes(10, 3)})},
        {"a run of 256", concat({random_bytes(10, 4), run(256, 0x11), random_bytes(10, 5)})},
        {"a run of 257 at the end", concat({random_bytes(10, 6), run(257, 0x22)})},
        {"runs of two and three", concat({run(2, 1), run(3, 2), run(2, 3), run(3, 4), run(1, 5)})},
        {"alternating bytes", alternating},
        {"random", random_bytes(9216, 7)},
        {"random over three values", random_bytes(4608, 8, 3)},
        {"one byte", {0x42}},
        {"a boot sector and an empty FAT",
         concat({random_bytes(512, 9), run(3, 0xFF), run(8701, 0)})},
    };
}

TEST(PackTrackTest, StructuredTracksDecodeBackExactly) {
    for (const TrackCase& c : structured_tracks()) {
        SCOPED_TRACE(c.what);
        const Bytes packed = pack_track(c.track);
        EXPECT_LE(packed.size(), 18432u);
        expect_decodes_to(packed, c.track);
    }
}

TEST(PackTrackTest, IsAsShortAsAnyPackedForm) {
    for (const TrackCase& c : structured_tracks()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pack_track(c.track).size(), shortest_packed_length(c.track));
    }
    for (uint32_t seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        // Few values and a bias to repeat the previous byte: runs of every length.
        std::mt19937 random(seed);
        Bytes track(1 + random() % 700);
        for (std::size_t i = 0; i < track.size(); ++i) {
            track[i] =
                (i > 0 && random() % 8 != 0) ? track[i - 1] : static_cast<uint8_t>(random() % 4);
        }
        const Bytes packed = pack_track(track);
        EXPECT_EQ(packed.size(), shortest_packed_length(track));
        expect_decodes_to(packed, track);
    }
}

TEST(PackTrackTest, ThreeLettersAndZerosTakeSixtyBytes) {
    const Bytes track = concat({{0x41, 0x42, 0x43}, run(4605, 0)});
    const Bytes packed = pack_track(track);
    EXPECT_EQ(packed.size(), 60u);
    expect_decodes_to(packed, track);
}

TEST(EncodeTrackTest, PicksTheSmallestForm) {
    for (const TrackCase& c : structured_tracks()) {
        SCOPED_TRACE(c.what);
        const Bytes record = encode_track(c.track);
        const bool one_byte =
            std::all_of(c.track.begin(), c.track.end(), [&](uint8_t b) { return b == c.track[0]; });
        const std::size_t smallest =
            one_byte ? 4 : std::min(3 + c.track.size(), 5 + pack_track(c.track).size());
        ASSERT_EQ(record.size(), smallest);
        ASSERT_GE(record.size(), 4u);
        EXPECT_EQ(record[0], 0);  // the prefix the writer puts in
        EXPECT_EQ(record[1], 0);
        switch (record[2]) {
            case 0:
                EXPECT_TRUE(std::equal(c.track.begin(), c.track.end(), record.begin() + 3));
                break;
            case 1:
                EXPECT_EQ(record[3], c.track[0]);
                break;
            case 2: {
                const std::size_t length = record[3] | record[4] << 8;
                EXPECT_EQ(length, record.size() - 5);
                expect_decodes_to(Bytes(record.begin() + 5, record.end()), c.track);
                break;
            }
            default:
                ADD_FAILURE() << "encoding " << int{record[2]};
        }
    }
}

// A track with no two equal bytes side by side, `runs` (at, length) of 0x00 put into it.
Bytes runs_in_text(std::size_t size,
                   std::initializer_list<std::pair<std::size_t, std::size_t>> runs) {
    Bytes track(size);
    for (std::size_t i = 0; i < size; ++i) {
        track[i] = static_cast<uint8_t>(1 + i % 200);
    }
    for (const auto& [at, length] : runs) {
        std::fill_n(track.begin() + static_cast<long>(at), length, 0x00);
    }
    return track;
}

// The quick look that stores a track raw without packing it may do so only where no packed form
// is smaller: it is checked at the smallest savings, where a run of L bytes saves L - 3.
TEST(EncodeTrackTest, TracksStoredRawUnpackedCouldNotPackSmaller) {
    const TrackCase cases[] = {
        {"a run of 5 in the middle", runs_in_text(600, {{300, 5}})},
        {"a run of 6 in the middle", runs_in_text(600, {{300, 6}})},
        {"a run of 7 in the middle", runs_in_text(600, {{300, 7}})},
        {"a run of 6 at the start", runs_in_text(600, {{0, 6}})},
        {"a run of 7 at the end", runs_in_text(600, {{593, 7}})},
        {"two runs of 4", runs_in_text(600, {{100, 4}, {400, 4}})},
        {"two runs of 5", runs_in_text(600, {{100, 5}, {400, 5}})},
        {"runs of 4 and 5 far apart, copy runs split", runs_in_text(1000, {{50, 4}, {900, 5}})},
        {"runs of two and three only", runs_in_text(700, {{10, 2}, {100, 3}, {300, 3}, {500, 2}})},
        {"no runs at all", runs_in_text(9216, {})},
    };
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t packed_record = 5 + shortest_packed_length(c.track);
        const std::size_t raw_record = 3 + c.track.size();
        EXPECT_EQ(encode_track(c.track).size(), std::min(packed_record, raw_record));
        if (!packing_may_save(c.track)) {
            EXPECT_GE(packed_record, raw_record);
        }
    }
    EXPECT_FALSE(packing_may_save(runs_in_text(600, {{300, 5}})));
    EXPECT_TRUE(packing_may_save(runs_in_text(600, {{300, 6}})));
    EXPECT_FALSE(packing_may_save(Bytes{7, 7, 7}));
    EXPECT_FALSE(packing_may_save(Bytes{}));
}

// The encoder keeps its buffers from track to track: what a longer track left in them must not
// change a shorter one's packing, nor the other way round.
TEST(PackedEncoderTest, KeptBuffersPackAsAFreshEncoder) {
    PackedEncoder encoder;
    std::vector<TrackCase> tracks = structured_tracks();
    std::reverse(tracks.begin() + 3, tracks.end());
    for (const TrackCase& c : tracks) {
        SCOPED_TRACE(c.what);
        const std::span<const uint8_t> packed = encoder.pack(c.track);
        EXPECT_EQ(Bytes(packed.begin(), packed.end()), pack_track(c.track));
    }
}

TEST(RecordTest, EachFormLaidOutByteByByte) {
    EXPECT_EQ(fill_record(0xE5), (Bytes{0x00, 0x00, 0x01, 0xE5}));
    EXPECT_EQ(fill_record(0xE5, 0xBEEF), (Bytes{0xEF, 0xBE, 0x01, 0xE5}));
    const Bytes track = random_bytes(4608, 10);
    const Bytes raw = raw_record(track);
    ASSERT_EQ(raw.size(), 4611u);
    EXPECT_EQ(raw[2], 0x00);
    EXPECT_TRUE(std::equal(track.begin(), track.end(), raw.begin() + 3));
    const Bytes packed = packed_record(random_bytes(300, 11), 0x0102);
    ASSERT_EQ(packed.size(), 305u);
    EXPECT_EQ((Bytes(packed.begin(), packed.begin() + 5)), (Bytes{0x02, 0x01, 0x02, 0x2C, 0x01}));
}

TEST(HeaderTest, FieldsInTheirPlaces) {
    const ArchiveHeader header = make_header({.media_type = 4,
                                              .disk_number = 3,
                                              .disk_count = 12,
                                              .description = "Demo set",
                                              .label_text = "Disk 3\nof 12"});
    EXPECT_EQ(Bytes(header.bytes.begin(), header.bytes.begin() + 8),
              (Bytes{'K', 'O', 'V', 'A', 0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(header.stored_checksum(), 0u);
    EXPECT_EQ(header.bytes[0x0C], 4);
    EXPECT_EQ(header.bytes[0x0D], 3);
    EXPECT_EQ(header.bytes[0x0E], 12);
    EXPECT_EQ(header.description(), "Demo set");
    EXPECT_EQ(header.label_text(), "Disk 3\nof 12");
}

// Walks the records that encode_image wrote and decodes each into its track.
Bytes decode_records(std::span<const uint8_t> records, std::size_t track_bytes,
                     std::size_t& record_count) {
    Bytes image;
    Bytes track(track_bytes);
    std::size_t at = 0;
    record_count = 0;
    while (at < records.size()) {
        const uint8_t encoding = records[at + 2];
        at += 3;
        if (encoding == 0) {
            std::copy_n(records.begin() + at, track_bytes, track.begin());
            at += track_bytes;
        } else if (encoding == 1) {
            std::fill(track.begin(), track.end(), records[at++]);
        } else {
            const std::size_t length = records[at] | records[at + 1] << 8;
            at += 2;
            EXPECT_EQ(decode_packed(records.subspan(at, length), track,
                                    static_cast<uint16_t>(track_bytes))
                          .fault,
                      PackedFault::none);
            at += length;
        }
        image.insert(image.end(), track.begin(), track.end());
        ++record_count;
    }
    EXPECT_EQ(at, records.size());
    return image;
}

TEST(EncodeImageTest, HeaderWithChecksumThenTwoRecordsPerCylinder) {
    // A 360K image: 40 cylinders of two 4,608-byte tracks, some empty, some full.
    Bytes image =
        concat({random_bytes(9216, 12), run(368640 - 2 * 9216, 0xF6), random_bytes(9216, 13)});
    std::fill_n(image.begin() + 100000, 2000, 0);
    const Bytes file = encode_image(header_of_type(2), image, 4608);
    ASSERT_GT(file.size(), 796u);
    ArchiveHeader header;
    std::copy_n(file.begin(), 796, header.bytes.begin());
    EXPECT_TRUE(header.has_signature());
    EXPECT_EQ(header.media_type(), 2);
    EXPECT_EQ(header.stored_checksum(), image_checksum(image));
    std::size_t records = 0;
    EXPECT_EQ(decode_records(std::span(file).subspan(796), 4608, records), image);
    EXPECT_EQ(records, 80u);
}

TEST(EncodeImageTest, RefusesAnImageOfNoWholeCylinders) {
    const ArchiveHeader header = make_header({});
    EXPECT_TRUE(encode_image(header, Bytes(4608 * 3), 4608).empty());
    EXPECT_TRUE(encode_image(header, Bytes(4608), 0).empty());
    EXPECT_TRUE(encode_image(header, Bytes(2 * 10000), 10000).empty());
}

TEST(ArchiveFileBuilderTest, AppendsPiecesInOrder) {
    const ArchiveHeader header = header_of_type(1);
    const Bytes file = ArchiveFileBuilder()
                           .header(header)
                           .fill(0xE5)
                           .bytes(Bytes{0x00, 0x00, 0x07})
                           .packed(Bytes{0x00, 0x10, 0x5A})
                           .data();
    ASSERT_EQ(file.size(), 796u + 4 + 3 + 8);
    EXPECT_TRUE(std::equal(header.bytes.begin(), header.bytes.end(), file.begin()));
    EXPECT_EQ(Bytes(file.begin() + 796, file.end()),
              (Bytes{0, 0, 1, 0xE5, 0, 0, 7, 0, 0, 2, 3, 0, 0x00, 0x10, 0x5A}));
}

}  // namespace
}  // namespace kova
