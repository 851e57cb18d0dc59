
#include "format/checksum.h"
#include "format/image_reader.h"
#include "tests/support/random_bytes.h"
#include "tests/tools/tool_fixture.h"
#include "tools/disk_formats.h"

namespace kova::tool {
namespace {

using test::random_bytes;

class RoundTripTest : public ToolTest {
  protected:
    // A blank of `format` with three files copied on by mtools.
    Bytes blank_with_files(const DiskFormat& format) {
        EXPECT_EQ(
            run({"mkblank", "--force", "--format", std::string(format.name), path("disk.img")})
                .code,
            0);
        write("DATA.BIN", random_bytes(40000, 1));
        write("SMALL.BIN", random_bytes(3000, 2));
        write_text("README.TXT", "A file copied on by mcopy.\r\n");
        const auto [status, output] = shell("mcopy -i disk.img DATA.BIN SMALL.BIN README.TXT ::");
        EXPECT_EQ(status, 0) << output;
        return read("disk.img");
    }

    // Packs `image` (over the archive of the case before), checks the archive, extracts it again
    // and expects the same bytes.
    void expect_round_trip(const DiskFormat& format, const Bytes& image) {
        write("in.img", image);
        const Run pack = run({"pack", "--force", "-o", path("A._01"), "--description", "Round trip",
                              path("in.img")});
        ASSERT_EQ(pack.code, 0) << pack.err;

        const Bytes archive = read("A._01");
        const ArchiveRead read_back = read_archive(archive);
        ASSERT_TRUE(read_back.good());
        EXPECT_EQ(read_back.data.header.media_type(), format.media_type);
        // Two records per cylinder, whatever the heads, and the checksum over all of them.
        EXPECT_EQ(read_back.data.image.size(), format.geometry.image_bytes());
        std::vector<uint8_t> scratch;
        EXPECT_EQ(read_back.data.header.stored_checksum(),
                  image_checksum(archive_image_of(format, image, scratch)));

        EXPECT_EQ(run({"verify", path("A._01")}).code, 0);
        const Run extract = run({"extract", "--force", path("A._01"), "-o", path("out.img")});
        ASSERT_EQ(extract.code, 0) << extract.err;
        EXPECT_TRUE(read("out.img") == image);
    }
};

TEST_F(RoundTripTest, EveryFormatGivesItsImageBack) {
    for (const DiskFormat& format : disk_formats()) {
        SCOPED_TRACE(format.name);
        {
            SCOPED_TRACE("a blank with files copied on");
            expect_round_trip(format, blank_with_files(format));
        }
        {
            SCOPED_TRACE("random bytes");
            expect_round_trip(format, random_bytes(format.image_bytes, format.media_type));
        }
        {
            SCOPED_TRACE("mostly empty");
            Bytes image(format.image_bytes, 0);
            const Bytes sector = random_bytes(512, 99);
            std::copy(sector.begin(), sector.end(), image.begin() + 512 * 7);
            image.back() = 0x42;
            expect_round_trip(format, image);
        }
    }
}

TEST_F(RoundTripTest, LabelImageFollowsWithItsOwnHeader) {
    write("data.img", random_bytes(368640, 5));
    write("label.img", Bytes(368640, 0xE5));
    write_text("data.txt", "Data disk\n");
    write_text("label.txt", "Labels\n");
    const Run pack = run({"pack", "-o", path("A._02"), "--disk-number", "2", "--disk-count", "3",
                          "--label", path("data.txt"), "--label-image", path("label.img"),
                          "--label-image-text", path("label.txt"), path("data.img")});
    ASSERT_EQ(pack.code, 0) << pack.err;
    const ArchiveRead archive = read_archive(read("A._02"));
    ASSERT_TRUE(archive.good());
    ASSERT_TRUE(archive.label.has_value());
    EXPECT_EQ(archive.label->header.label_text(), "Labels\n");
    EXPECT_EQ(archive.label->header.disk_number(), 2);
    EXPECT_EQ(archive.data.header.label_text(), "Data disk\n");
    EXPECT_EQ(archive.label->fill.records, 80u);

    ASSERT_EQ(
        run({"extract", path("A._02"), "-o", path("d.img"), "--label-output", path("l.img")}).code,
        0);
    EXPECT_TRUE(read("d.img") == read("data.img"));
    EXPECT_TRUE(read("l.img") == read("label.img"));
}

TEST_F(RoundTripTest, SingleSidedHeadOneTracksAreFiller) {
    const DiskFormat& format = *format_named("160K");
    write("in.img", random_bytes(format.image_bytes, 3));
    ASSERT_EQ(run({"pack", "-o", path("S._01"), path("in.img")}).code, 0);
    const ArchiveRead archive = read_archive(read("S._01"));
    ASSERT_TRUE(archive.good());
    // Head 1 of every cylinder is one fill record of F6h.
    EXPECT_EQ(archive.data.fill.records, 40u);
    EXPECT_TRUE(std::all_of(archive.data.image.begin() + 4096, archive.data.image.begin() + 8192,
                            [](uint8_t b) { return b == head_1_filler; }));

    // An archive whose head-1 tracks hold data loses nothing: extract refuses unless asked
    // for both heads.
    Bytes both(format.geometry.image_bytes(), 0x11);
    write("both.img", both);  // 327,680 bytes: a 320K image
    ASSERT_EQ(run({"pack", "-o", path("B._01"), path("both.img")}).code, 0);
    Bytes archive_bytes = read("B._01");
    archive_bytes[0x0C] = static_cast<uint8_t>(format.media_type);  // relabel it as 160K
    write("B._01", archive_bytes);
    const Run refused = run({"extract", path("B._01"), "-o", path("b.img")});
    EXPECT_EQ(refused.code, exit_refused);
    EXPECT_NE(refused.err.find("--both-heads"), std::string::npos);
    EXPECT_FALSE(exists("b.img"));
    ASSERT_EQ(run({"extract", path("B._01"), "-o", path("b.img"), "--both-heads"}).code, 0);
    EXPECT_TRUE(read("b.img") == both);
}

}  // namespace
}  // namespace kova::tool
