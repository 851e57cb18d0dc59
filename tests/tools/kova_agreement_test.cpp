// kovatool's verdict on an archive file is the one kova reaches when it writes the file as the
// first diskette of a run, and extract writes exactly the tracks kova writes. Each odd archive
// below is written by kova's transfer on the test drives and checked by kovatool; the expected
// tracks are stated by each case from the format's rules, so both are held to the same image.
#include <functional>
#include <optional>
#include <random>

#include "format/archive_writer.h"
#include "format/blank_format.h"
#include "format/checksum.h"
#include "platform/drive.h"
#include "run/kova.h"
#include "screen/keyboard_input.h"
#include "screen/screen.h"
#include "services/archive_file.h"
#include "services/identify.h"
#include "services/set_discovery.h"
#include "services/transfer.h"
#include "tests/platform/test_platform.h"
#include "tests/tools/tool_fixture.h"

namespace kova::tool {
namespace {

constexpr uint16_t track_bytes = 4608;  // 360K: 40 cylinders of two tracks
constexpr std::size_t tracks = 80;
constexpr uint8_t media_360k = 1;

using Track = Bytes;
// What a record makes of the track before it.
using Decoded = std::function<Track(const Track& previous)>;

// The tracks of a 360K image, each stored in its smallest form unless a case replaces its record.
class ImageRecords {
  public:
    explicit ImageRecords(uint32_t seed) {
        std::mt19937 random(seed);
        for (std::size_t t = 0; t < tracks; ++t) {
            Track track(track_bytes, static_cast<uint8_t>(0xF6 - t % 3));
            if (t % 4 == 1) {
                for (uint8_t& byte : track) {
                    byte = static_cast<uint8_t>(random());  // raw
                }
            } else if (t % 4 == 2) {
                for (std::size_t i = 0; i < track_bytes; i += 9) {
                    track[i] = static_cast<uint8_t>(i / 9);  // packed
                }
            }
            records_.push_back(encode_track(track));
            decoded_.push_back([track](const Track&) { return track; });
        }
    }
    // Track `t` is stored as `record`, which decodes as `decoded` says.
    ImageRecords& record(std::size_t t, Bytes record, Decoded decoded) {
        records_[t] = std::move(record);
        decoded_[t] = std::move(decoded);
        return *this;
    }
    // The records of the first `count` tracks only.
    ImageRecords& cut_after(std::size_t count) {
        records_.resize(count);
        return *this;
    }
    // The image kova writes, from the track buffer as it stands before the first record.
    Bytes expected(Track& buffer) const {
        Bytes image;
        for (const Decoded& decoded : decoded_) {
            buffer = decoded(buffer);
            image.insert(image.end(), buffer.begin(), buffer.end());
        }
        return image;
    }
    Bytes records() const {
        Bytes bytes;
        for (const Bytes& record : records_) {
            bytes.insert(bytes.end(), record.begin(), record.end());
        }
        return bytes;
    }

  private:
    std::vector<Bytes> records_;
    std::vector<Decoded> decoded_;
};

struct OddArchive {
    const char* what;
    ImageRecords data{1};
    std::optional<ImageRecords> label;
    bool good = true;    // kova writes and proves every image of it
    bool noted = false;  // and kovatool notes an oddity in it
    std::function<void(Bytes& file, std::size_t label_offset)> touch;  // after the checksums
};

Bytes header_bytes_of(uint8_t disk_number, uint32_t checksum) {
    HeaderFields fields;
    fields.media_type = media_360k;
    fields.disk_number = disk_number;
    ArchiveHeader header = make_header(fields);
    header.set_stored_checksum(checksum);
    return Bytes(header.bytes.begin(), header.bytes.end());
}

// The archive file of a case, its stored checksums those of the images the case expects.
struct Composed {
    Bytes file;
    Bytes data_image;
    std::optional<Bytes> label_image;
};
Composed compose(const OddArchive& odd) {
    Composed composed;
    Track buffer(track_bytes, 0);  // the first diskette of a run
    composed.data_image = odd.data.expected(buffer);
    ArchiveFileBuilder builder;
    builder.bytes(header_bytes_of(1, image_checksum(composed.data_image)))
        .bytes(odd.data.records());
    const std::size_t label_offset = builder.data().size();
    if (odd.label) {
        composed.label_image = odd.label->expected(buffer);
        builder.bytes(header_bytes_of(1, image_checksum(*composed.label_image)))
            .bytes(odd.label->records());
    }
    composed.file = builder.data();
    if (odd.touch) {
        odd.touch(composed.file, label_offset);
    }
    return composed;
}

// What kova makes of a file: whether it wrote and proved each image without a dialog, and the
// diskettes it wrote.
struct KovaResult {
    bool good = false;
    Bytes data_disk;
    std::optional<Bytes> label_disk;
};
KovaResult write_with_kova(const Bytes& file) {
    test::TestPlatform test_platform;
    Platform platform = test_platform.platform();
    Kova kova(platform);
    init_video(kova.screen);
    init_keyboard(kova.screen);
    // Any dialog takes an Esc, and shows that kova met a problem.
    test_platform.keyboard.script(std::vector<uint16_t>(8, test::keys::esc));
    test_platform.disk.set_drive_type(0, drive_type_360k);
    test_platform.disk.insert(0, blank_diskette_image(media_360k));
    test_platform.dos.add_file("ODD._01", file);
    KovaResult result;
    if (open_archive(kova, "ODD._01") != 0 || identify_diskette(kova) != 0) {
        return result;
    }
    const int data = transfer_disk(kova);
    result.data_disk = *test_platform.disk.image(0);
    if (data != 0 || test_platform.keyboard.keys_read() > 0) {
        return result;
    }
    // The label image follows whenever the file goes on; its header is read without a test.
    if (!at_end_of_archive(kova)) {
        if (read_label_header(kova) != 0) {
            return result;
        }
        test_platform.disk.insert(0, blank_diskette_image(media_360k));
        const int label = transfer_label_disk(kova);
        result.label_disk = *test_platform.disk.image(0);
        if (label != 0 || test_platform.keyboard.keys_read() > 0) {
            return result;
        }
    }
    result.good = true;
    return result;
}

Bytes packed_pairs(std::size_t pairs, uint8_t count, uint8_t value) {
    Bytes packed;
    for (std::size_t i = 0; i < pairs; ++i) {
        packed.insert(packed.end(), {0x00, count, value});
    }
    return packed;
}
Bytes packed_record(const Bytes& packed, uint16_t declared_length) {
    Bytes record(5 + packed.size(), 0);
    record[2] = 0x02;
    record[3] = static_cast<uint8_t>(declared_length);
    record[4] = static_cast<uint8_t>(declared_length >> 8);
    std::copy(packed.begin(), packed.end(), record.begin() + 5);
    return record;
}
Bytes packed_record(const Bytes& packed) {
    return packed_record(packed, static_cast<uint16_t>(packed.size()));
}
Decoded same_track() {
    return [](const Track& previous) { return previous; };
}
Decoded all_of(uint8_t value) {
    return [value](const Track&) { return Track(track_bytes, value); };
}
// The previous track with its first bytes replaced.
Decoded front(Bytes bytes) {
    return [bytes](const Track& previous) {
        Track track = previous;
        std::copy(bytes.begin(), bytes.end(), track.begin());
        return track;
    };
}

std::vector<OddArchive> odd_archives() {
    const Bytes unknown = {0x34, 0x12, 0x07};
    // 18 pairs of 255 and one of 18 fill the 4,608-byte track exactly.
    Bytes exact = packed_pairs(18, 255, 0x41);
    exact.insert(exact.end(), {0x00, 18, 0x41});
    Bytes too_long = exact;
    too_long.resize(20000, 0x00);

    std::vector<OddArchive> cases(19);
    cases[0].what = "a clean archive";
    cases[1].what = "an unknown encoding keeps the previous track";
    cases[1].data.record(5, unknown, same_track());
    cases[1].noted = true;
    cases[2].what = "an unknown encoding as the first record keeps the zeros of a fresh run";
    cases[2].data.record(0, unknown, same_track());
    cases[2].noted = true;
    cases[3].what = "packed_length 0 keeps the previous track";
    cases[3].data.record(6, packed_record({}), same_track());
    cases[3].noted = true;
    cases[4].what = "packed data short of the track keeps the rest of the previous one";
    cases[4].data.record(7, packed_record({0x00, 0x10, 0x5A}), front(Bytes(16, 0x5A)));
    cases[4].noted = true;
    cases[5].what = "a packed_length above 18,432 is decoded from its first 18,432 bytes";
    cases[5].data.record(9, packed_record(too_long), all_of(0x41));
    cases[5].noted = true;
    cases[6].what = "a run past the end of the track is cut at its end";
    cases[6].data.record(10, packed_record(packed_pairs(19, 255, 0x42)), all_of(0x42));
    cases[6].noted = true;
    cases[7].what = "a copy run reaching past the packed data stops decoding there";
    cases[7].data.record(11, packed_record({0x05, 'a', 'b'}), front({'a', 'b'}));
    cases[7].noted = true;
    cases[8].what = "packed bytes left over after a full track are never used";
    {
        Bytes left = exact;
        left.insert(left.end(), {0x03, 'x', 'y', 'z'});
        cases[8].data.record(12, packed_record(left), all_of(0x41));
    }
    cases[8].noted = true;
    cases[9].what = "a label image follows with its own checksum";
    cases[9].label.emplace(2);
    cases[10].what = "a label header without the signature is a label image all the same";
    cases[10].label.emplace(3);
    cases[10].touch = [](Bytes& file, std::size_t label) { file[label] = 'X'; };
    cases[10].noted = true;
    cases[11].what = "bytes behind the label image are never read";
    cases[11].label.emplace(4);
    cases[11].touch = [](Bytes& file, std::size_t) { file.insert(file.end(), 10, 0xAA); };
    cases[11].noted = true;
    cases[12].what = "a label image's first unknown record keeps the data image's last track";
    cases[12].label.emplace(5);
    cases[12].label->record(0, unknown, same_track());
    cases[12].noted = true;
    cases[13].what = "the file ends inside a record";
    cases[13].data.cut_after(30);
    cases[13].good = false;
    cases[14].what = "an odd record and a stored checksum that does not match";
    cases[14].data.record(5, unknown, same_track());
    cases[14].touch = [](Bytes& file, std::size_t) { file[8] ^= 0x01; };
    cases[14].good = false;
    cases[14].noted = true;
    cases[15].what = "bytes behind the data image too few for a label header";
    cases[15].touch = [](Bytes& file, std::size_t) { file.insert(file.end(), {1, 2, 3, 4}); };
    cases[15].good = false;
    cases[16].what = "a data header without the signature is not opened";
    cases[16].touch = [](Bytes& file, std::size_t) { file[0] = 'k'; };
    cases[16].good = false;
    // Behind a raw track (every fourth one from track 1 on), whose bytes kovatool need not keep
    // when the next record replaces them whole.
    cases[17].what = "packed data short of the track keeps the rest of a raw track before it";
    cases[17].data.record(6, packed_record({0x00, 0x10, 0x5A}), front(Bytes(16, 0x5A)));
    cases[17].noted = true;
    cases[18].what = "an unknown encoding keeps a raw track before it";
    cases[18].data.record(10, unknown, same_track());
    cases[18].noted = true;
    return cases;
}

class KovaAgreementTest : public ToolTest {};

TEST_F(KovaAgreementTest, VerdictAndBytesAreKovas) {
    for (const OddArchive& odd : odd_archives()) {
        SCOPED_TRACE(odd.what);
        const Composed composed = compose(odd);
        write("ODD._01", composed.file);

        const KovaResult kova = write_with_kova(composed.file);
        EXPECT_EQ(kova.good, odd.good);
        const Run verify = run({"verify", path("ODD._01")});
        EXPECT_EQ(verify.code, kova.good ? exit_good : exit_damaged) << verify.out;
        EXPECT_EQ(verify.out.find(": note: ") != std::string::npos, odd.noted) << verify.out;
        const Run strict = run({"verify", "--strict", path("ODD._01")});
        EXPECT_EQ(strict.code, kova.good && !odd.noted ? exit_good : exit_damaged) << strict.out;

        const Run extract = run({"extract", "--force", "--keep", path("ODD._01"), "-o",
                                 path("data.img"), "--label-output", path("label.img")});
        EXPECT_EQ(extract.code, kova.good ? exit_good : exit_damaged) << extract.err;
        if (kova.good) {
            EXPECT_TRUE(read("data.img") == composed.data_image);
            EXPECT_TRUE(kova.data_disk == composed.data_image);
            EXPECT_EQ(exists("label.img"), kova.label_disk.has_value());
            if (kova.label_disk) {
                EXPECT_TRUE(read("label.img") == *kova.label_disk);
                EXPECT_TRUE(*kova.label_disk == *composed.label_image);
            }
        }
        std::filesystem::remove(path("data.img"));
        std::filesystem::remove(path("label.img"));
    }
}

}  // namespace
}  // namespace kova::tool
