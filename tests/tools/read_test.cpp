// read copies a diskette into an image file in passes, keeping a map of what could not be read
// in GNU ddrescue's mapfile format. The diskettes come from mkfs.fat and mcopy; the maps are
// judged, and made, by ddrescuelog.
#include <signal.h>

#include <set>

#include "tests/fat/fat_layouts.h"
#include "tests/fat/fat_tools.h"
#include "tests/support/faulty_drive.h"
#include "tests/tools/tool_fixture.h"
#include "tools/interruption.h"

namespace kova::tool {
namespace {

constexpr const char* drive_path = "/dev/test-fd0";

class ReadTest : public ToolTest {
  protected:
    void SetUp() override {
        if (std::optional<std::string> missing = test::missing_fat_tools()) {
            GTEST_SKIP() << *missing;
        }
        source_ = test::filled_image(test::standard_layout(4));
    }
    void TearDown() override { clear_interruption(); }

    // The drive holds the source diskette again, with the sectors in `failing` failing every
    // read that takes them in.
    FaultyDrive& insert(const std::set<uint32_t>& failing = {}) {
        drive_ = std::make_unique<FaultyDrive>(MediumGeometry{80, 2, 18}, source_);
        for (uint32_t sector : failing) {
            drive_->fail(sector);
        }
        drive_opener = drive_->opener_for(drive_path);
        return *drive_;
    }

    Run read_drive(std::vector<std::string> options = {}) {
        std::vector<std::string> arguments = {"read", drive_path, "-o", path("copy.img")};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return run(arguments);
    }

    // The source with the sectors in `zeros` as zeros.
    Bytes source_with_zeros(const std::set<uint32_t>& zeros) const {
        Bytes image = source_;
        for (uint32_t sector : zeros) {
            std::fill_n(image.begin() + sector * 512L, 512, uint8_t{0});
        }
        return image;
    }

    // The bad sectors ddrescuelog lists in the map; nullopt when it refuses the map.
    std::optional<std::set<uint32_t>> bad_sectors_by_ddrescuelog(const std::string& map) {
        const auto [status, listed] = shell("ddrescuelog -b512 -l- " + map);
        if (status != 0) {
            return std::nullopt;
        }
        std::set<uint32_t> sectors;
        std::istringstream lines(listed);
        for (uint32_t sector; lines >> sector;) {
            sectors.insert(sector);
        }
        return sectors;
    }

    Bytes source_;
    std::unique_ptr<FaultyDrive> drive_;
};

#define DDRESCUELOG_OR_SKIP()                                       \
    if (!find_tool("ddrescuelog")) {                                \
        GTEST_SKIP() << "ddrescuelog (gddrescue) is not installed"; \
    }

// Without a map, one pass as pack --keep-going makes: the sectors that cannot be read are named
// and are zeros in the image, and the exit code says that some are missing.
TEST_F(ReadTest, OnePassNamesWhatCannotBeRead) {
    insert();
    Run copied = read_drive();
    EXPECT_EQ(copied.code, exit_good) << copied.err;
    EXPECT_EQ(copied.out, "kovatool read: " + std::string(drive_path) + " into " +
                              path("copy.img") + " (1.44M): 2880 of 2880 sectors read\n");
    EXPECT_TRUE(read("copy.img") == source_);

    const std::set<uint32_t> failing = {drive_->sector_at(5, 1, 3), drive_->sector_at(5, 1, 4),
                                        drive_->sector_at(79, 1, 18)};
    insert(failing);
    copied = read_drive({"--force"});
    EXPECT_EQ(copied.code, exit_file_error);
    EXPECT_EQ(copied.err,
              "kovatool read: /dev/test-fd0: cylinder 5 head 1 sector 3 cannot be read\n"
              "kovatool read: /dev/test-fd0: cylinder 5 head 1 sector 4 cannot be read\n"
              "kovatool read: /dev/test-fd0: cylinder 79 head 1 sector 18 cannot be "
              "read\n");
    EXPECT_NE(copied.out.find(": 2877 of 2880 sectors read, 3 cannot be read\n"), std::string::npos)
        << copied.out;
    EXPECT_TRUE(read("copy.img") == source_with_zeros(failing));
    EXPECT_FALSE(exists("copy.map"));
}

// The map of the first pass is one ddrescuelog reads, naming exactly the sectors that failed;
// the second, once they heal, reads those sectors alone (in runs of a track), fills them in,
// and leaves a map without a bad sector.
TEST_F(ReadTest, ALaterPassReadsOnlyWhatIsMissingAndFillsItIn) {
    DDRESCUELOG_OR_SKIP();
    const std::set<uint32_t> failing = {100, 101, 102, 1500, 2879};
    insert(failing);
    Run copied = read_drive({"--map", path("copy.map")});
    EXPECT_EQ(copied.code, exit_file_error);
    EXPECT_TRUE(read("copy.img") == source_with_zeros(failing));
    EXPECT_EQ(bad_sectors_by_ddrescuelog(path("copy.map")), failing);

    // Two of them heal, one for the next pass only.
    insert({101, 2879});
    copied = read_drive({"--map", path("copy.map"), "--retries", "0"});
    EXPECT_EQ(copied.code, exit_file_error);
    EXPECT_EQ(copied.err,
              "kovatool read: /dev/test-fd0: cylinder 2 head 1 sector 12 cannot be read\n"
              "kovatool read: /dev/test-fd0: cylinder 79 head 1 sector 18 cannot be "
              "read\n");
    EXPECT_NE(copied.out.find(", pass 2: 5 sectors to read, 3 read; 2878 of 2880 sectors read, 2 "
                              "cannot be read\n"),
              std::string::npos)
        << copied.out;
    // Sectors 100-102 in one read, then alone; 1500 and 2879 alone.
    const std::vector<std::pair<uint32_t, uint32_t>> reads = {{100, 3}, {100, 1},  {101, 1},
                                                              {102, 1}, {1500, 1}, {2879, 1}};
    EXPECT_EQ(drive_->reads, reads);
    EXPECT_TRUE(read("copy.img") == source_with_zeros({101, 2879}));
    EXPECT_EQ(bad_sectors_by_ddrescuelog(path("copy.map")), (std::set<uint32_t>{101, 2879}));

    insert();
    copied = read_drive({"--map", path("copy.map")});
    EXPECT_EQ(copied.code, exit_good) << copied.err;
    EXPECT_TRUE(read("copy.img") == source_);
    EXPECT_EQ(bad_sectors_by_ddrescuelog(path("copy.map")), std::set<uint32_t>{});
    const auto [status, summary] = shell("ddrescuelog -t copy.map");
    EXPECT_NE(summary.find("rescued:    1474 kB,  in      1 area(s)  (100%)"), std::string::npos)
        << summary;
    const Bytes finished = read("copy.map");
    EXPECT_NE(
        std::string(finished.begin(), finished.end()).find("\n0x00000000     +               3\n"),
        std::string::npos)
        << "the status line: finished, in the third pass";

    // Nothing left to read: nothing is read, and no file changes.
    const Bytes map = read("copy.map");
    drive_->reads.clear();
    copied = read_drive({"--map", path("copy.map")});
    EXPECT_EQ(copied.code, exit_good);
    EXPECT_TRUE(drive_->reads.empty());
    EXPECT_TRUE(read("copy.map") == map);
}

// A map that ddrescuelog made, not ours: a later pass reads exactly the sectors it marks as not
// read, whatever they are marked with.
TEST_F(ReadTest, AMapMadeByDdrescuelogIsReadAsItsBlocksSay) {
    DDRESCUELOG_OR_SKIP();
    insert();
    write("copy.img", source_with_zeros({7, 8, 2000}));
    const auto [status, made] = shell(
        "printf '7\\n8\\n2000\\n' | ddrescuelog -b512 -s 1474560 --create-mapfile=?+ - >copy.map");
    ASSERT_EQ(status, 0) << made;
    const Run copied = read_drive({"--map", path("copy.map")});
    EXPECT_EQ(copied.code, exit_good) << copied.err;
    const std::vector<std::pair<uint32_t, uint32_t>> reads = {{7, 2}, {2000, 1}};
    EXPECT_EQ(drive_->reads, reads);
    EXPECT_TRUE(read("copy.img") == source_);
    EXPECT_EQ(bad_sectors_by_ddrescuelog(path("copy.map")), std::set<uint32_t>{});
}

// What cannot be a pass into the files given is refused in one line, and nothing changes.
TEST_F(ReadTest, FilesThatDoNotGoTogetherAreRefused) {
    insert();
    write("good.img", source_);
    const std::string map_text =
        "# a map\n0x00000000 + 1\n0x00000000 0x00100000 +\n0x00100000 0x00068000 -\n";
    struct Case {
        const char* what;
        std::string map;  // empty: no map file
        Bytes image;      // empty: no image file
        std::vector<std::string> options;
        int code;
        std::string error;
    } cases[] = {
        {"image without a map",
         "",
         source_,
         {"--map", path("copy.map")},
         exit_file_error,
         path("copy.img") + ": exists already (--force replaces it)"},
        {"map without its image",
         map_text,
         {},
         {"--map", path("copy.map")},
         exit_file_error,
         path("copy.img") + ": missing, but " + path("copy.map") + " tells of a pass into it"},
        {"image of another size",
         map_text,
         Bytes(737280),
         {"--map", path("copy.map")},
         exit_refused,
         path("copy.img") + ": 737280 bytes, but the diskette in /dev/test-fd0 holds 1474560"},
        {"map of another size",
         "0 + 1\n0 0x000B4000 +\n",
         source_,
         {"--map", path("copy.map")},
         exit_refused,
         path("copy.map") +
             ": its blocks end at 0x000B4000, but the diskette has 0x00168000 bytes; not a "
             "mapfile of this diskette"},
        {"blocks with a gap",
         "0 + 1\n0 0x1000 +\n0x2000 0x166000 -\n",
         source_,
         {"--map", path("copy.map")},
         exit_refused,
         path("copy.map") +
             ": line 3: the block at 0x00002000 does not begin where the one before it ends, at "
             "0x00001000; not a mapfile of this diskette"},
        {"no mapfile",
         "hello world\n",
         source_,
         {"--map", path("copy.map")},
         exit_refused,
         path("copy.map") +
             ": line 1: \"hello ...\" is not a status line (current_pos current_status "
             "current_pass); not a mapfile of this diskette"},
        {"a status unknown",
         "0 + 1\n0 0x168000 x\n",
         source_,
         {"--map", path("copy.map")},
         exit_refused,
         path("copy.map") +
             ": line 2: \"0 ...\" is not a block (pos size status, status one of ?*/-+); not a "
             "mapfile of this diskette"},
        {"map on standard output",
         "",
         {},
         {"-o", "-", "--map", path("copy.map")},
         exit_usage,
         "an image on standard output cannot be read into again: give -o IMAGE (see kovatool "
         "read --help)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path("copy.map"));
        std::filesystem::remove(path("copy.img"));
        if (!c.map.empty()) {
            write_text("copy.map", c.map);
        }
        if (!c.image.empty()) {
            write("copy.img", c.image);
        }
        drive_->reads.clear();
        const Run refused = read_drive(c.options);
        EXPECT_EQ(refused.code, c.code);
        EXPECT_EQ(refused.err, "kovatool read: " + c.error + "\n");
        EXPECT_EQ(refused.out, "");
        EXPECT_TRUE(drive_->reads.empty());
        EXPECT_EQ(exists("copy.img"), !c.image.empty());
        if (!c.image.empty()) {
            EXPECT_TRUE(read("copy.img") == c.image);
        }
    }
}

// An interrupted pass leaves the files as the pass before left them: none after a first one.
TEST_F(ReadTest, AnInterruptedPassChangesNoFile) {
    insert({50});
    ASSERT_EQ(read_drive({"--map", path("copy.map")}).code, exit_file_error);
    const Bytes image = read("copy.img");
    const Bytes map = read("copy.map");
    for (bool later : {true, false}) {
        SCOPED_TRACE(later ? "a later pass" : "a first pass");
        if (!later) {
            std::filesystem::remove(path("copy.map"));
            std::filesystem::remove(path("copy.img"));
        }
        insert();
        drive_->fail(later ? 50 : 40, 1);
        // The drive is interrupted at its first read.
        FaultyDrive& drive = *drive_;
        drive_opener = [&drive](const std::string&, std::unique_ptr<Drive>& opened) {
            note_interruption(SIGINT);
            return drive.opener_for(drive_path)(drive_path, opened);
        };
        const Run stopped = read_drive({"--map", path("copy.map")});
        clear_interruption();
        EXPECT_EQ(stopped.code, exit_interrupted);
        EXPECT_EQ(stopped.err, "kovatool read: interrupted by SIGINT\n");
        EXPECT_EQ(exists("copy.img"), later);
        EXPECT_EQ(exists("copy.map"), later);
        if (later) {
            EXPECT_TRUE(read("copy.img") == image);
            EXPECT_TRUE(read("copy.map") == map);
        }
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path(""))) {
            ++files;
        }
        EXPECT_EQ(files, later ? 2u : 0u) << "no temporary file is left";
    }
}

// - as the image is standard output; the report then goes to the error stream.
TEST_F(ReadTest, TheImageGoesToStandardOutput) {
    insert();
    std::ostringstream out;
    std::ostringstream err;
    ToolOutput output{out, err, false};
    output.drive_opener = drive_opener;
    const std::vector<std::string> arguments = {"read", drive_path, "-o", "-"};
    EXPECT_EQ(kovatool_main(arguments, output), exit_good);
    const std::string image = out.str();
    EXPECT_TRUE(Bytes(image.begin(), image.end()) == source_);
    EXPECT_EQ(err.str(),
              "kovatool read: /dev/test-fd0 into - (1.44M): 2880 of 2880 "
              "sectors read\n");
}

}  // namespace
}  // namespace kova::tool
