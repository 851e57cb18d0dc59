// pack reads master diskettes from drives: each diskette whole, a track that fails read again,
// and a sector that cannot be read named and never packed unless asked. The diskettes come from
// mkfs.fat and mcopy; what the archives hold is judged by extract against them.
#include "tests/fat/fat_layouts.h"
#include "tests/support/faulty_drive.h"
#include "tests/tools/tool_fixture.h"

namespace kova::tool {
namespace {

constexpr const char* drive_path = "/dev/test-fd0";

class PackDriveTest : public ToolTest {
  protected:
    void SetUp() override {
        if (std::optional<std::string> missing = test::missing_fat_tools()) {
            GTEST_SKIP() << *missing;
        }
    }

    // A drive at drive_path holding the filled diskette of `media_type`.
    FaultyDrive& insert(int media_type) {
        source_ = test::filled_image(test::standard_layout(media_type));
        const DiskFormat& format = *format_of_media_type(static_cast<unsigned>(media_type));
        drive_ = std::make_unique<FaultyDrive>(medium_of(format), source_);
        drive_opener = drive_->opener_for(drive_path);
        return *drive_;
    }

    Run pack(std::vector<std::string> options = {}) {
        std::vector<std::string> arguments = {"pack", "-o", path("M._01")};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(drive_path);
        return run(arguments);
    }

    // The data image of M._01 as extract writes it.
    Bytes extracted(std::vector<std::string> options = {}) {
        std::vector<std::string> arguments = {"extract", "--force", path("M._01"), "-o",
                                              path("out.img")};
        arguments.insert(arguments.end(), options.begin(), options.end());
        EXPECT_EQ(run(arguments).code, exit_good);
        return read("out.img");
    }

    // The source diskette with the sectors at `places` as zeros.
    Bytes with_zeros(std::initializer_list<std::array<uint16_t, 3>> places) const {
        Bytes image = source_;
        for (const auto& [cylinder, head, sector] : places) {
            const std::size_t offset = drive_->sector_at(cylinder, head, sector) * std::size_t{512};
            std::fill(image.begin() + static_cast<long>(offset),
                      image.begin() + static_cast<long>(offset + 512), uint8_t{0});
        }
        return image;
    }

    Bytes source_;
    std::unique_ptr<FaultyDrive> drive_;
};

TEST_F(PackDriveTest, AFaithfulDisketteIsPackedByteForByte) {
    for (int media_type : {1, 2, 3, 4, 7}) {
        SCOPED_TRACE(media_type);
        insert(media_type);
        const Run packed = pack({"--force"});
        ASSERT_EQ(packed.code, exit_good) << packed.err;
        EXPECT_EQ(packed.err, "");
        EXPECT_TRUE(extracted() == source_);
        EXPECT_EQ(run({"verify", path("M._01")}).code, exit_good);
    }
}

// A single-sided diskette is read on head 0 only; its archive carries head-1 tracks of F6h, as
// pack of its image stores them.
TEST_F(PackDriveTest, ASingleSidedDisketteIsReadOnHeadZero) {
    for (int media_type : {5, 6}) {
        SCOPED_TRACE(media_type);
        FaultyDrive& drive = insert(media_type);
        ASSERT_EQ(pack({"--force"}).code, exit_good);
        EXPECT_EQ(drive.reads.size(), 40u);
        EXPECT_TRUE(extracted() == source_);
        write("disk.img", source_);
        ASSERT_EQ(run({"pack", "--force", "-o", path("F._01"), path("disk.img")}).code, 0);
        EXPECT_TRUE(read("M._01") == read("F._01"));
    }
}

TEST_F(PackDriveTest, SectorsThatCannotBeReadAreRefusedAndNamed) {
    FaultyDrive& drive = insert(3);
    drive.fail(drive.sector_at(3, 0, 5));
    drive.fail(drive.sector_at(70, 1, 9));
    drive.fail(drive.sector_at(70, 1, 1));
    const Run refused = pack();
    EXPECT_EQ(refused.code, exit_file_error);
    const std::string lead = "kovatool pack: " + std::string(drive_path) + ": ";
    EXPECT_EQ(refused.err, lead + "cylinder 3 head 0 sector 5 cannot be read\n" + lead +
                               "cylinder 70 head 1 sector 1 cannot be read\n" + lead +
                               "cylinder 70 head 1 sector 9 cannot be read\n" + lead +
                               "3 sectors cannot be read; nothing packed (--keep-going packs "
                               "them as zeros)\n");
    EXPECT_EQ(refused.out, "");
    EXPECT_FALSE(exists("M._01"));
}

TEST_F(PackDriveTest, KeepGoingPacksThemAsZerosAndSaysSo) {
    FaultyDrive& drive = insert(4);
    drive.fail(drive.sector_at(0, 0, 1));
    drive.fail(drive.sector_at(79, 1, 18));
    const Run packed = pack({"--keep-going", "--quiet"});
    EXPECT_EQ(packed.code, exit_file_error);
    EXPECT_EQ(packed.out, "");
    const std::string lead = "kovatool pack: " + std::string(drive_path) + ": ";
    EXPECT_EQ(packed.err, lead + "cylinder 0 head 0 sector 1 cannot be read, packed as zeros\n" +
                              lead +
                              "cylinder 79 head 1 sector 18 cannot be read, packed as zeros\n" +
                              lead + "2 sectors that cannot be read packed as zeros\n");
    EXPECT_TRUE(extracted() == with_zeros({{0, 0, 1}, {79, 1, 18}}));
    EXPECT_EQ(run({"verify", path("M._01")}).code, exit_good) << "a good archive of what was read";
}

// Only a diskette of which not one sector can be read is one that cannot be read, whatever
// --keep-going says; no sector of it is named, and nothing is packed.
TEST_F(PackDriveTest, ADisketteOfWhichNothingCanBeReadIsRefused) {
    FaultyDrive& drive = insert(3);
    for (uint32_t sector = 0; sector < 1440; ++sector) {
        drive.fail(sector);
    }
    const Run packed = pack({"--keep-going", "--retries=0"});
    EXPECT_EQ(packed.code, exit_file_error);
    EXPECT_EQ(packed.err,
              "kovatool pack: " + std::string(drive_path) + ": the diskette cannot be read\n");
    EXPECT_FALSE(exists("M._01"));
}

// Sectors that fail a few times and then read are read again and packed: by the retries of
// their track, or, when the retries are used up, on their own.
TEST_F(PackDriveTest, ASectorThatFailsAndThenReadsIsPacked) {
    struct Case {
        const char* retries;
        int failures;
        std::size_t reads;  // of the track
    } cases[] = {
        {"3", 1, 2},       // the first retry reads the track
        {"3", 3, 4},       // the last one does
        {"0", 1, 1 + 15},  // no retry: the track's sectors one by one
        {"2", 3, 3 + 15},  // retries used up: one by one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("--retries ") + c.retries + ", fails " +
                     std::to_string(c.failures) + " times");
        FaultyDrive& drive = insert(2);
        const uint32_t first = drive.sector_at(41, 1, 1);
        drive.fail(first + 7, c.failures);
        const Run packed = pack({"--force", "--retries", c.retries});
        EXPECT_EQ(packed.code, exit_good) << packed.err;
        EXPECT_EQ(packed.err, "");
        EXPECT_TRUE(extracted() == source_);
        const auto of_track = std::count_if(
            drive.reads.begin(), drive.reads.end(),
            [&](const auto& read) { return read.first >= first && read.first < first + 15; });
        EXPECT_EQ(static_cast<std::size_t>(of_track), c.reads);
    }
}

TEST_F(PackDriveTest, DrivesInASetAndTheirRefusals) {
    insert(3);
    write("label.img", Bytes(737280, 0xE5));
    ASSERT_EQ(
        run({"pack", "-o", path("L._01"), "--label-image", drive_path, path("label.img")}).code,
        exit_good);
    ASSERT_EQ(
        run({"pack", "-o", path("D._01"), "--label-image", path("label.img"), drive_path}).code,
        exit_good);
    for (const char* archive : {"L._01", "D._01"}) {
        ASSERT_EQ(run({"extract", "--force", path(archive), "-o", path("data.img"),
                       "--label-output", path("label-out.img")})
                      .code,
                  exit_good);
        const bool drive_is_label = std::string(archive) == "L._01";
        EXPECT_TRUE(read(drive_is_label ? "label-out.img" : "data.img") == source_) << archive;
        EXPECT_TRUE(read(drive_is_label ? "data.img" : "label-out.img") == read("label.img"));
    }
    const Run twice =
        run({"pack", "--set", "S", "--directory", path("set"), drive_path, drive_path});
    EXPECT_EQ(twice.code, exit_usage);
    EXPECT_EQ(twice.err, "kovatool pack: " + std::string(drive_path) +
                             ": a drive is read once; pack each of its diskettes with -o "
                             "ARCHIVE of its own\n");
    EXPECT_FALSE(exists("set/S._01"));

    drive_ = std::make_unique<FaultyDrive>(MediumGeometry{80, 2, 36}, Bytes(2949120, 0));
    drive_opener = drive_->opener_for(drive_path);
    const Run odd = pack();
    EXPECT_EQ(odd.code, exit_refused);
    EXPECT_EQ(odd.err, "kovatool pack: " + std::string(drive_path) +
                           ": a diskette of 80 cylinders, 2 heads and 36 sectors per track is "
                           "of none of the formats (160K, 180K, 320K, 360K, 720K, 1.2M, 1.44M)\n");
    EXPECT_TRUE(drive_->reads.empty());
}

}  // namespace
}  // namespace kova::tool
