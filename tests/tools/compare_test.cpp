// compare tells whether a diskette, in a drive or as an image file, holds what kova writes of an
// archive: the diskettes come from mkfs.fat and mcopy, so that no image is of our own making.
#include "tests/fat/fat_layouts.h"
#include "tests/support/faulty_drive.h"
#include "tests/tools/tool_fixture.h"

namespace kova::tool {
namespace {

constexpr const char* drive_path = "/dev/test-fd0";

class CompareTest : public ToolTest {
  protected:
    // The filled diskette of `media_type`, in disk.img and packed into A._01.
    Bytes pack_filled(int media_type) {
        if (std::optional<std::string> missing = test::missing_fat_tools()) {
            return {};
        }
        const Bytes& image = test::filled_image(test::standard_layout(media_type));
        write("disk.img", image);
        EXPECT_EQ(run({"pack", "--force", "-o", path("A._01"), path("disk.img")}).code, 0);
        return image;
    }

    // A drive holding `image` of `media_type`'s geometry, opened for drive_path.
    FaultyDrive& insert(int media_type, Bytes image) {
        const DiskFormat& format = *format_of_media_type(static_cast<unsigned>(media_type));
        drive_ = std::make_unique<FaultyDrive>(medium_of(format), std::move(image));
        drive_opener = drive_->opener_for(drive_path);
        return *drive_;
    }

    Run compare(std::vector<std::string> options = {}) {
        std::vector<std::string> arguments = {"compare"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(path("A._01"));
        arguments.push_back(drive_path);
        return run(arguments);
    }

    std::unique_ptr<FaultyDrive> drive_;
};

#define FILLED_OR_SKIP(image)                                                           \
    if ((image).empty()) {                                                              \
        GTEST_SKIP() << "mtools or dosfstools missing: " << *test::missing_fat_tools(); \
    }

TEST_F(CompareTest, AFaithfulDisketteIsIdenticalInDriveAndFile) {
    for (int media_type : {1, 2, 3, 4, 5, 6, 7}) {
        const Bytes image = pack_filled(media_type);
        FILLED_OR_SKIP(image);
        const DiskFormat& format = *format_of_media_type(static_cast<unsigned>(media_type));
        SCOPED_TRACE(format.name);
        insert(media_type, image);
        const std::size_t tracks =
            std::size_t{format.geometry.cylinders} * (format.single_sided ? 1 : 2);
        const std::string summary = " against " + path("A._01") + " (" + std::string(format.name) +
                                    "): " + std::to_string(tracks) + " tracks, " +
                                    std::to_string(tracks) + " identical\n";
        const Run drive = compare();
        EXPECT_EQ(drive.code, exit_good) << drive.err;
        EXPECT_EQ(drive.out, "kovatool compare: " + std::string(drive_path) + summary);
        EXPECT_EQ(drive.err, "");
        // A single-sided diskette is read on head 0 only, one whole track at a time.
        EXPECT_EQ(drive_->reads.size(), tracks);
        const Run file = run({"compare", path("A._01"), path("disk.img")});
        EXPECT_EQ(file.code, exit_good) << file.err;
        EXPECT_EQ(file.out, "kovatool compare: " + path("disk.img") + summary);
    }
}

// Every changed track is named with its first differing byte and every sector that differs, on
// both heads and at both ends of the diskette; the others stay identical.
TEST_F(CompareTest, EveryTrackThatDiffersIsNamed) {
    const Bytes image = pack_filled(4);
    FILLED_OR_SKIP(image);
    constexpr std::size_t track = 18 * 512;
    struct Change {
        std::size_t offset;
        uint8_t value;
    };
    Bytes changed = image;
    const Change changes[] = {
        {0, static_cast<uint8_t>(image[0] ^ 0xFF)},  // cylinder 0 head 0
        {(37 * 2 + 1) * track + 700, static_cast<uint8_t>(image[(37 * 2 + 1) * track + 700] + 1)},
        {(37 * 2 + 1) * track + 9000, static_cast<uint8_t>(image[(37 * 2 + 1) * track + 9000] + 1)},
        {image.size() - 1, static_cast<uint8_t>(image.back() ^ 0x5A)},  // cylinder 79 head 1
    };
    for (const Change& change : changes) {
        changed[change.offset] = change.value;
    }
    insert(4, changed);
    const auto hex = [](uint8_t value) {
        char text[8];
        std::snprintf(text, sizeof text, "0x%02X", value);
        return std::string(text);
    };
    const std::string expected =
        std::string(drive_path) + ": cylinder 0 head 0: 1 byte differs, the first at byte 0 " +
        "(sector 1): " + hex(changed[0]) + " where the archive holds " + hex(image[0]) + "\n" +
        drive_path + ": cylinder 37 head 1: 2 bytes differ, the first at byte 700 (sector 2): " +
        hex(changed[75 * track + 700]) + " where the archive holds " +
        hex(image[75 * track + 700]) + "; they are in sectors 2 and 18\n" + drive_path +
        ": cylinder 79 head 1: 1 byte differs, the first at byte 9215 (sector 18): " +
        hex(changed.back()) + " where the archive holds " + hex(image.back()) + "\n" +
        "kovatool compare: " + drive_path + " against " + path("A._01") +
        " (1.44M): 160 tracks, 157 identical, 3 different, 0 unreadable\n";
    const Run drive = compare();
    EXPECT_EQ(drive.code, exit_damaged);
    EXPECT_EQ(drive.out, expected);
}

// The head-1 tracks a single-sided archive carries are on no diskette, so they are not
// compared; the head-0 tracks are, by their cylinder.
TEST_F(CompareTest, ASingleSidedDisketteIsComparedOnHeadZero) {
    const Bytes image = pack_filled(6);
    FILLED_OR_SKIP(image);
    Bytes changed = image;
    changed[5 * 9 * 512 + 3] ^= 1;
    insert(6, changed);
    const Run drive = compare();
    EXPECT_EQ(drive.code, exit_damaged);
    EXPECT_NE(drive.out.find(std::string(drive_path) + ": cylinder 5 head 0: 1 byte differs, "
                                                       "the first at byte 3 (sector 1)"),
              std::string::npos)
        << drive.out;
    EXPECT_NE(drive.out.find("(180K): 40 tracks, 39 identical, 1 different"), std::string::npos)
        << drive.out;
}

// The drive gives up on two sectors of one track for good and on one of another track once:
// the first track is named with its sectors, the second is read again and compared.
TEST_F(CompareTest, SectorsThatCannotBeReadAreNamed) {
    const Bytes image = pack_filled(3);
    FILLED_OR_SKIP(image);
    FaultyDrive& drive = insert(3, image);
    drive.fail(drive.sector_at(12, 1, 4));
    drive.fail(drive.sector_at(12, 1, 9));
    drive.fail(drive.sector_at(40, 0, 1), 1);
    const Run compared = compare({"--retries", "2"});
    EXPECT_EQ(compared.code, exit_file_error) << "as pack ends for sectors that cannot be read";
    EXPECT_EQ(compared.out, std::string(drive_path) +
                                ": cylinder 12 head 1: sectors 4 and 9 cannot be read\n"
                                "kovatool compare: " +
                                drive_path + " against " + path("A._01") +
                                " (720K): 160 tracks, 159 identical, 0 different, 1 unreadable\n");
    // The bad track: once and twice more whole, then each of its 9 sectors alone; the track
    // that failed once: twice.
    const auto reads_of = [&](uint32_t first) {
        return std::count_if(drive.reads.begin(), drive.reads.end(),
                             [&](const auto& read) { return read.first == first; });
    };
    EXPECT_EQ(reads_of(drive.sector_at(12, 1, 1)), 3 + 1);
    EXPECT_EQ(reads_of(drive.sector_at(12, 1, 4)), 1);
    EXPECT_EQ(reads_of(drive.sector_at(40, 0, 1)), 2);
    EXPECT_EQ(drive.reads.size(), 160u + 3 + 8 + 1);
}

TEST_F(CompareTest, ADisketteOfAnotherFormatIsReportedAsSuch) {
    const Bytes image = pack_filled(4);
    FILLED_OR_SKIP(image);
    FaultyDrive& drive = insert(3, Bytes(737280, 0xF6));
    const Run compared = compare();
    EXPECT_EQ(compared.code, exit_damaged);
    EXPECT_EQ(compared.out, "kovatool compare: " + std::string(drive_path) +
                                ": a 720K diskette, but " + path("A._01") +
                                " holds a 1.44M image\n");
    EXPECT_TRUE(drive.reads.empty()) << "nothing read of a diskette of another format";

    write("small.img", Bytes(368640, 0xF6));
    const Run file = run({"compare", "--json", path("A._01"), path("small.img")});
    EXPECT_EQ(file.code, exit_damaged);
    EXPECT_NE(file.out.find("\"format\": \"1.44M\", \"diskette_format\": \"360K\", "
                            "\"diskette_geometry\": {\"cylinders\": 40, \"heads\": 2, "
                            "\"sectors_per_track\": 9}, \"same_format\": false"),
              std::string::npos)
        << file.out;
}

TEST_F(CompareTest, JsonNamesEveryTrackForScripts) {
    const Bytes image = pack_filled(1);
    FILLED_OR_SKIP(image);
    Bytes changed = image;
    changed[(3 * 2) * 4608 + 1030] ^= 0x80;
    changed[(3 * 2) * 4608 + 4000] ^= 0x01;
    FaultyDrive& drive = insert(1, changed);
    drive.fail(drive.sector_at(39, 1, 9));
    const Run compared = compare({"--json", "--retries=0"});
    EXPECT_EQ(compared.code, exit_file_error);
    write_text("out.json", compared.out);
    const auto [status, values] = shell(
        "jq -c '[.same_format, .tracks, .identical_tracks, .different[0].cylinder, "
        ".different[0].head, .different[0].first_byte, .different[0].sector, "
        ".different[0].bytes_differing, .different[0].sectors, .unreadable, .identical]' "
        "out.json");
    EXPECT_EQ(status, 0) << compared.out;
    EXPECT_EQ(values,
              "[true,80,78,3,0,1030,3,2,[3,8],[{\"cylinder\":39,\"head\":1,\"sectors\":[9]}],"
              "false]\n")
        << compared.out;
}

// Whenever the comparison cannot be made, --json still gives one object, with the reason in
// its error member, and the error line goes to standard error as ever.
TEST_F(CompareTest, JsonTellsWhyNothingWasCompared) {
    const Bytes image = pack_filled(4);
    FILLED_OR_SKIP(image);
    write("odd.img", Bytes(1000, 0));
    Bytes archive = read("A._01");
    write("cut._01", Bytes(archive.begin(), archive.end() - 1));
    struct Case {
        std::vector<std::string> arguments;
        int code;
        std::string error;
    } cases[] = {
        {{path("A._01"), path("missing.img")},
         exit_file_error,
         path("missing.img") + ": cannot open: No such file or directory"},
        {{path("A._01"), path("odd.img")},
         exit_refused,
         path("odd.img") +
             ": 1000 bytes is not the size of a diskette image (160K, 180K, 320K, 360K, 720K, "
             "1.2M, 1.44M)"},
        {{path("cut._01"), path("disk.img")},
         exit_damaged,
         path("cut._01") + ": damaged, nothing compared"},
        {{"--label", path("A._01"), path("disk.img")},
         exit_refused,
         path("A._01") + ": holds no label image"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"compare", "--json"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Run compared = run(arguments);
        EXPECT_EQ(compared.code, c.code) << c.error;
        write_text("out.json", compared.out);
        const auto [status, error] = shell("jq -r .error out.json");
        EXPECT_EQ(status, 0) << compared.out;
        EXPECT_EQ(error, c.error + "\n") << compared.out;
        EXPECT_NE(compared.err.find("kovatool compare: " + c.error + "\n"), std::string::npos)
            << compared.err;
    }
}

// Sector 0 decides nothing on its own: read once more when it fails once, and where it never
// can be read, named as every other sector; only a diskette of which nothing can be read is one
// that cannot be read.
TEST_F(CompareTest, SectorZeroIsReadAsEveryOther) {
    const Bytes image = pack_filled(4);
    FILLED_OR_SKIP(image);
    insert(4, image).fail(0, 1);
    EXPECT_EQ(compare().code, exit_good);
    insert(4, image).fail(0);
    const Run bad = compare({"--retries=1"});
    EXPECT_EQ(bad.code, exit_file_error);
    EXPECT_NE(
        bad.out.find(std::string(drive_path) + ": cylinder 0 head 0: sector 1 cannot be read\n"),
        std::string::npos)
        << bad.out;
    FaultyDrive& dead = insert(4, image);
    for (uint32_t sector = 0; sector < 2880; ++sector) {
        dead.fail(sector);
    }
    const Run nothing = compare({"--retries=0"});
    EXPECT_EQ(nothing.code, exit_file_error);
    EXPECT_EQ(nothing.err,
              "kovatool compare: " + std::string(drive_path) + ": the diskette cannot be read\n");
    EXPECT_EQ(nothing.out, "");
}

TEST_F(CompareTest, TheLabelImageIsComparedWithLabel) {
    if (test::missing_fat_tools()) {
        GTEST_SKIP() << *test::missing_fat_tools();
    }
    const Bytes& data = test::filled_image(test::standard_layout(3));
    const Bytes& label = test::filled_image(test::layout_pool(3).at(1));
    write("data.img", data);
    write("label.img", label);
    ASSERT_EQ(
        run({"pack", "-o", path("A._01"), "--label-image", path("label.img"), path("data.img")})
            .code,
        0);
    EXPECT_EQ(run({"compare", "--label", path("A._01"), path("label.img")}).code, exit_good);
    EXPECT_EQ(run({"compare", path("A._01"), path("data.img")}).code, exit_good);
    const Run crossed = run({"compare", "--label", path("A._01"), path("data.img")});
    EXPECT_EQ(crossed.code, exit_damaged);
    EXPECT_NE(crossed.out.find("against the label image of " + path("A._01")), std::string::npos)
        << crossed.out;
}

// An archive kova would not write in full is not compared: the drive is never read.
TEST_F(CompareTest, ADamagedArchiveIsNotCompared) {
    const Bytes image = pack_filled(4);
    FILLED_OR_SKIP(image);
    FaultyDrive& drive = insert(4, image);
    Bytes archive = read("A._01");
    write("A._01", Bytes(archive.begin(), archive.end() - 1));
    const Run compared = compare();
    EXPECT_EQ(compared.code, exit_damaged);
    EXPECT_EQ(compared.out, "");
    EXPECT_NE(compared.err.find("kovatool compare: " + path("A._01") +
                                ": the file ends inside "
                                "cylinder 79 head 1"),
              std::string::npos)
        << compared.err;
    EXPECT_NE(
        compared.err.find("kovatool compare: " + path("A._01") + ": damaged, nothing compared\n"),
        std::string::npos)
        << compared.err;
    EXPECT_TRUE(drive.reads.empty());
}

TEST_F(CompareTest, RefusalsAreOneLineEach) {
    write("disk.img", Bytes(368640, 0));
    ASSERT_EQ(run({"pack", "--force", "-o", path("A._01"), path("disk.img")}).code, 0);
    write("odd.img", Bytes(1000, 0));
    struct Case {
        std::vector<std::string> arguments;
        int code;
        std::string line;
    } cases[] = {
        {{path("A._01")},
         exit_usage,
         "give an archive and a diskette (see kovatool compare --help)"},
        {{path("A._01"), path("disk.img"), path("disk.img")},
         exit_usage,
         "one archive and one diskette at a time (see kovatool compare --help)"},
        {{"-", "-"},
         exit_usage,
         "standard input (-) can be read only once (see kovatool compare --help)"},
        {{"--retries", "101", path("A._01"), path("disk.img")},
         exit_usage,
         "--retries must be a number from 0 to 100, not \"101\""},
        {{path("none._01"), path("disk.img")},
         exit_file_error,
         path("none._01") + ": cannot open: No such file or directory"},
        {{path("A._01"), path("none.img")},
         exit_file_error,
         path("none.img") + ": cannot open: No such file or directory"},
        {{path("A._01"), path("odd.img")},
         exit_refused,
         path("odd.img") + ": 1000 bytes is not the size of a diskette image (160K, 180K, 320K, "
                           "360K, 720K, 1.2M, 1.44M)"},
        {{"--label", path("A._01"), path("disk.img")},
         exit_refused,
         path("A._01") + ": holds no label image"},
        {{path("A._01"), "/dev/null"},
         exit_file_error,
         "/dev/null: is a device, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> arguments = {"compare"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Run failed = run(arguments);
        EXPECT_EQ(failed.code, c.code);
        EXPECT_EQ(failed.err, "kovatool compare: " + c.line + "\n");
        EXPECT_EQ(failed.out, "");
    }
}

// On a terminal the bar tells the cylinder and head being read and the tracks left, says when a
// track is read again, fits the width, keeps one width, covers every longer line drawn before
// it, ends full, and is cleared at the end; --quiet draws none.
TEST_F(CompareTest, TheProgressBarFollowsTheTracks) {
    write("disk.img", Bytes(368640, 0xF6));
    ASSERT_EQ(run({"pack", "-o", path("A._01"), path("disk.img")}).code, 0);
    FaultyDrive& drive = insert(1, Bytes(368640, 0xF6));
    drive.fail(drive.sector_at(20, 1, 2), 1);
    for (unsigned columns : {80u, 40u}) {
        SCOPED_TRACE(columns);
        std::ostringstream out;
        std::ostringstream err;
        ToolOutput output{out, err, true, columns};
        output.drive_opener = drive_opener;
        const std::vector<std::string> arguments = {"compare", path("A._01"), drive_path};
        EXPECT_EQ(kovatool_main(arguments, output), exit_good);
        const std::string drawn = err.str();
        std::vector<std::string> lines;  // every line drawn, the blanking one left out
        for (std::size_t at = 0; at + 1 < drawn.size(); at = drawn.find('\r', at + 1)) {
            const std::string line = drawn.substr(at + 1, drawn.find('\r', at + 1) - at - 1);
            if (line.find_first_not_of(' ') != std::string::npos) {
                lines.push_back(line);
            }
        }
        ASSERT_EQ(lines.size(), columns == 80 ? 80u + 1 + 1 : 80u + 1);
        std::size_t longest = 0;
        std::vector<std::string> texts;  // each line without the blanks that cover the one before
        for (const std::string& line : lines) {
            EXPECT_GE(line.size(), longest) << "a longer line before stays partly on the screen";
            longest = std::max(longest, line.size());
            EXPECT_LT(line.size() + 2, columns) << line;
            texts.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
        }
        if (columns == 80) {
            // 77 columns (the last and two for the echo of a Ctrl-C stay free), 46 for the
            // longest text.
            const std::string empty_bar = "kovatool compare: [" + std::string(10, '.') + "] ";
            const std::string full_bar = "kovatool compare: [" + std::string(10, '#') + "] ";
            EXPECT_EQ(texts.front(), empty_bar + "cylinder 0 head 0, 80 left");
            for (const std::string& text : texts) {
                EXPECT_EQ(text.find("] "), empty_bar.size() - 2) << text;
            }
            EXPECT_TRUE(texts[42].ends_with("] cylinder 20 head 1, retry 1 of 3, 39 left"))
                << texts[42];
            EXPECT_TRUE(texts[80].ends_with("] cylinder 39 head 1, 1 left")) << texts[80];
            EXPECT_EQ(texts.back(), full_bar + "80 tracks read");
        } else {
            // Too narrow for a bar: where the reading is, all the same.
            EXPECT_EQ(texts.front(), "cylinder 0 head 0, 80 left");
        }
        const std::string blank = std::string(1, '\r').append(longest + 2, ' ').append(1, '\r');
        EXPECT_EQ(drawn.substr(drawn.size() - blank.size()), blank);
    }
    std::ostringstream out;
    std::ostringstream err;
    ToolOutput output{out, err, true, 80};
    output.drive_opener = drive_opener;
    const std::vector<std::string> quiet = {"compare", "-q", path("A._01"), drive_path};
    EXPECT_EQ(kovatool_main(quiet, output), exit_good);
    EXPECT_EQ(err.str(), "") << "--quiet draws no bar";
}

}  // namespace
}  // namespace kova::tool
