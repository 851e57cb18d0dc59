#include "format/image_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "format/archive_writer.h"
#include "format/checksum.h"
#include "format/track_record.h"
#include "tests/support/random_bytes.h"

namespace kova {
namespace {

using Bytes = std::vector<uint8_t>;

// 160K: 40 cylinders, two records of 4,096 bytes each.
constexpr uint8_t media_160k = 5;
constexpr std::size_t track_bytes = 4096;
constexpr std::size_t tracks = 80;

ArchiveHeader header_for(const Bytes& image) {
    HeaderFields fields;
    fields.media_type = media_160k;
    ArchiveHeader header = make_header(fields);
    header.set_stored_checksum(image_checksum(image));
    return header;
}

// An image whose tracks all differ: track t holds bytes of seed t.
Bytes image_of_distinct_tracks() {
    Bytes image;
    for (std::size_t track = 0; track < tracks; ++track) {
        Bytes bytes = test::random_bytes(track_bytes, static_cast<uint32_t>(track + 1));
        image.insert(image.end(), bytes.begin(), bytes.end());
    }
    return image;
}

std::span<const uint8_t> track_of(const Bytes& image, std::size_t track) {
    return std::span(image).subspan(track * track_bytes, track_bytes);
}

// The file of `image` with the record of `odd_track` replaced by `odd_record`, and the header's
// checksum that of `written`, the image the program writes of that file.
Bytes with_record(const Bytes& image, std::size_t odd_track, const Bytes& odd_record,
                  const Bytes& written) {
    ArchiveFileBuilder file;
    file.header(header_for(written));
    for (std::size_t track = 0; track < tracks; ++track) {
        if (track == odd_track) {
            file.bytes(odd_record);
        } else {
            file.raw(track_of(image, track));
        }
    }
    return file.data();
}

TEST(ImageReaderTest, AWellFormedFileGivesItsImageAndNoNote) {
    const Bytes image = image_of_distinct_tracks();
    const Bytes file = encode_image(header_for(image), image, track_bytes);

    const ArchiveRead read = read_archive(file);

    EXPECT_TRUE(read.good_strictly());
    EXPECT_EQ(read.data.image, image);
    EXPECT_EQ(read.data.tracks_read, tracks);
    EXPECT_EQ(read.data.raw.records, tracks);  // random tracks pack no shorter
    EXPECT_EQ(read.size, file.size());
    EXPECT_FALSE(read.label);

    const ArchiveRead summed = read_archive(file, ImageUse::checksum_only);
    EXPECT_TRUE(summed.good_strictly());
    EXPECT_TRUE(summed.data.image.empty());
    EXPECT_EQ(summed.data.computed_checksum, read.data.computed_checksum);
}

// The tolerated oddities, each as the program writes it: the image the diskette gets, and the
// note that says so.
TEST(ImageReaderTest, OdditiesAreNotesAndTheImageIsWhatTheProgramWrites) {
    const Bytes image = image_of_distinct_tracks();
    struct Case {
        const char* what;
        Bytes record;  // in place of track 5's
        NoteKind note;
        // What track 5 holds on the diskette written, from the image's tracks 4 and 5.
        std::function<Bytes(std::span<const uint8_t>, std::span<const uint8_t>)> track_5;
    };
    const std::vector<uint8_t> one_run = {0x04, 'a', 'b', 'c', 'd'};  // a copy run of 4 bytes
    const Case cases[] = {
        {"unknown encoding",
         {0, 0, 7},
         NoteKind::unknown_encoding,
         [](auto previous, auto) { return Bytes(previous.begin(), previous.end()); }},
        {"packed, no data",
         {0, 0, 2, 0, 0},
         NoteKind::packed_empty,
         [](auto previous, auto) { return Bytes(previous.begin(), previous.end()); }},
        {"packed, short of the track", packed_record(one_run), NoteKind::packed_short,
         [](auto previous, auto) {
             Bytes track(previous.begin(), previous.end());
             std::copy_n("abcd", 4, track.begin());
             return track;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes written = image;
        const Bytes track_5 = c.track_5(track_of(image, 4), track_of(image, 5));
        std::copy(track_5.begin(), track_5.end(), written.begin() + 5 * track_bytes);

        const ArchiveRead read = read_archive(with_record(image, 5, c.record, written));

        EXPECT_TRUE(read.good());
        EXPECT_FALSE(read.good_strictly());
        ASSERT_EQ(read.notes.size(), 1u);
        EXPECT_EQ(read.notes[0].kind, c.note);
        EXPECT_EQ(read.notes[0].track, 5u);
        EXPECT_EQ(read.notes[0].offset, header_bytes + 5 * (record_head_bytes + track_bytes));
        EXPECT_EQ(read.notes[0].from_before, 0u);
        EXPECT_EQ(read.data.image, written);
    }
}

// The first record keeps what the diskette written before it left in the track buffer: the
// reader takes zeros for it and counts them.
TEST(ImageReaderTest, AFirstTrackKeptFromBeforeIsZerosCounted) {
    const Bytes image = image_of_distinct_tracks();
    Bytes written = image;
    std::fill_n(written.begin(), track_bytes, 0);

    const ArchiveRead read = read_archive(with_record(image, 0, {0, 0, 9}, written));

    EXPECT_TRUE(read.good());
    ASSERT_EQ(read.notes.size(), 1u);
    EXPECT_EQ(read.notes[0].from_before, track_bytes);
    EXPECT_EQ(read.data.image, written);
}

// What stops the program is a fault, placed where it stops: a header cut short, a media type of
// no format, a file that ends inside a record (at every kind of place within it).
TEST(ImageReaderTest, FaultsAreNamedWithTheirPlace) {
    const Bytes image = image_of_distinct_tracks();
    const Bytes file = encode_image(header_for(image), image, track_bytes);
    const std::size_t record = record_head_bytes + track_bytes;

    const ArchiveRead header_cut = read_archive(std::span(file).first(header_bytes - 1));
    EXPECT_EQ(header_cut.data.fault, ImageFault::header_cut);

    Bytes unknown_type = file;
    unknown_type[0x0C] = 9;  // media type
    EXPECT_EQ(read_archive(unknown_type).data.fault, ImageFault::bad_media_type);

    for (std::size_t cut :
         {std::size_t{1}, record_head_bytes, record_head_bytes + 100, record - 1}) {
        SCOPED_TRACE(cut);
        const std::size_t length = header_bytes + 7 * record + cut;
        const ArchiveRead read = read_archive(std::span(file).first(length));
        EXPECT_EQ(read.data.fault, ImageFault::record_cut);
        EXPECT_EQ(read.data.track, 7u);
        EXPECT_EQ(read.data.offset, header_bytes + 7 * record);
        EXPECT_FALSE(read.good());
    }
}

TEST(ImageReaderTest, AChecksumThatDoesNotMatchIsNoGoodImage) {
    const Bytes image = image_of_distinct_tracks();
    Bytes file = encode_image(header_for(image), image, track_bytes);
    ++file[0x08];  // stored checksum

    const ArchiveRead read = read_archive(file);

    EXPECT_EQ(read.data.fault, ImageFault::none);
    EXPECT_FALSE(read.data.checksum_matches);
    EXPECT_EQ(read.data.computed_checksum, image_checksum(image));
    EXPECT_FALSE(read.good());
    EXPECT_EQ(read.data.image, image);
}

// Whatever follows the data image is a label image, with the data image's media type; a label
// header without its signature is written all the same, and bytes behind the label image are
// never read.
TEST(ImageReaderTest, BytesBehindTheDataImageAreALabelImage) {
    const Bytes image = image_of_distinct_tracks();
    const Bytes label = test::random_bytes(tracks * track_bytes, 99);
    Bytes file = encode_image(header_for(image), image, track_bytes);
    const std::size_t label_at = file.size();
    Bytes label_file = encode_image(header_for(label), label, track_bytes);
    label_file[0] = 'X';  // no "KOVA"
    file.insert(file.end(), label_file.begin(), label_file.end());
    const std::size_t left_at = file.size();
    file.insert(file.end(), {1, 2, 3});

    const ArchiveRead read = read_archive(file);

    ASSERT_TRUE(read.label);
    EXPECT_EQ(read.label->image, label);
    EXPECT_TRUE(read.label->complete());
    EXPECT_TRUE(read.good());
    ASSERT_EQ(read.notes.size(), 2u);
    EXPECT_EQ(read.notes[0].kind, NoteKind::label_signature);
    EXPECT_EQ(read.notes[0].offset, label_at);
    EXPECT_EQ(read.notes[1].kind, NoteKind::left_over);
    EXPECT_EQ(read.notes[1].offset, left_at);
    EXPECT_EQ(read.notes[1].count, 3u);
}

}  // namespace
}  // namespace kova
