#include "format/image_reader.h"
#include "tests/tools/tool_fixture.h"

namespace kova::tool {
namespace {

class PackTest : public ToolTest {
  protected:
    PackTest() { write("disk.img", Bytes(737280, 0)); }
};

TEST_F(PackTest, TextsAreStoredInCodePage437WithLfLineEnds) {
    write_text("label.txt", "Zürich\r\nStraße ½\r\n");
    const Run pack = run({"pack", "-o", path("A._01"), "--description", "Été 1990", "--label",
                          path("label.txt"), path("disk.img")});
    ASSERT_EQ(pack.code, 0) << pack.err;
    const ArchiveRead archive = read_archive(read("A._01"));
    EXPECT_EQ(archive.data.header.description(), "\x90t\x82 1990");
    EXPECT_EQ(archive.data.header.label_text(), "Z\x81rich\nStra\xE1\x65 \xAB\n");
    EXPECT_EQ(archive.data.header.media_type(), 3);
}

TEST_F(PackTest, RefusedInputsWriteNothing) {
    write("odd.img", Bytes(1000, 0));
    write_text("long.txt", std::string(721, 'x'));
    write_text("euro.txt", "5 \xE2\x82\xAC\n");  // the euro sign
    write_text("bad.txt", "\xC3\x28");
    struct Case {
        const char* what;
        std::vector<std::string> options;
        int code;
        std::string message;
    } cases[] = {
        {"an image of no diskette size",
         {path("odd.img")},
         exit_refused,
         path("odd.img") + ": 1000 bytes is not the size of a diskette image (160K, 180K, 320K, "
                           "360K, 720K, 1.2M, 1.44M)"},
        {"a description of 60 characters",
         {"--description", std::string(60, 'd'), path("disk.img")},
         exit_refused,
         "--description: 60 characters, at most 59 fit"},
        {"a label text of 721 characters",
         {"--label", path("long.txt"), path("disk.img")},
         exit_refused,
         path("long.txt") + ": 721 characters, at most 720 fit"},
        {"a character code page 437 lacks",
         {"--label", path("euro.txt"), path("disk.img")},
         exit_refused,
         path("euro.txt") + ": U+20AC (\u20AC) at line 1, column 3"},
        {"invalid UTF-8",
         {"--label", path("bad.txt"), path("disk.img")},
         exit_refused,
         path("bad.txt") + ": not valid UTF-8 at line 1, column 1"},
        {"a missing label file",
         {"--label", path("none.txt"), path("disk.img")},
         exit_file_error,
         path("none.txt") + ": cannot open: No such file or directory"},
        {"an unknown option",
         {"--colour", path("disk.img")},
         exit_usage,
         "kovatool pack: unknown option --colour (see kovatool pack --help)"},
        {"a disk number above the count",
         {"--disk-number", "3", "--disk-count", "2", path("disk.img")},
         exit_usage,
         "--disk-number 3 is above --disk-count 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = {"pack", "-o", path("A._01")};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const Run pack = run(arguments);
        EXPECT_EQ(pack.code, c.code);
        EXPECT_NE(pack.err.find(c.message), std::string::npos) << pack.err;
        EXPECT_EQ(std::count(pack.err.begin(), pack.err.end(), '\n'), 1) << "one line";
        EXPECT_FALSE(exists("A._01"));
    }
}

TEST_F(PackTest, SetNumbersItsMembersAndNeverOverwritesUnasked) {
    write("two.img", Bytes(737280, 0xE5));
    const Run pack = run({"pack", "--set", "DEMO", "--directory", path("out"), "--description",
                          "Demo", path("disk.img"), path("two.img")});
    ASSERT_EQ(pack.code, 0) << pack.err;
    for (unsigned number : {1u, 2u}) {
        const ArchiveRead archive = read_archive(read("out/DEMO._0" + std::to_string(number)));
        EXPECT_TRUE(archive.good());
        EXPECT_EQ(archive.data.header.disk_number(), number);
        EXPECT_EQ(archive.data.header.disk_count(), 2);
        EXPECT_EQ(archive.data.header.description(), "Demo");
    }
    const Bytes before = read("out/DEMO._01");
    const Run again = run(
        {"pack", "--set", "DEMO", "--directory", path("out"), path("two.img"), path("disk.img")});
    EXPECT_EQ(again.code, exit_file_error);
    EXPECT_EQ(again.err, "kovatool pack: " + path("out/DEMO._01") +
                             ": exists already (--force replaces it)\n");
    EXPECT_TRUE(read("out/DEMO._01") == before);
    EXPECT_EQ(run({"pack", "--force", "--set", "DEMO", "--directory", path("out"), path("two.img"),
                   path("disk.img")})
                  .code,
              0);
    EXPECT_FALSE(read("out/DEMO._01") == before);
}

// -o makes the directories it names, as --directory does, and takes them back when the pack
// fails; names as long as a file system takes (255 bytes, with characters of two bytes at the
// cut of the temporary name) work, their temporary files beside them cut to fit.
TEST_F(PackTest, OutputDirectoriesAndLongestNames) {
    const Run deep = run({"pack", "-q", "-o", path("new/dir/X._01"), path("disk.img")});
    ASSERT_EQ(deep.code, 0) << deep.err;
    EXPECT_TRUE(read_archive(read("new/dir/X._01")).good());
    const Run refused = run({"pack", "-q", "-o", path("other/dir/X._01"), path("missing.img")});
    EXPECT_EQ(refused.code, exit_file_error);
    EXPECT_FALSE(exists("other"));
    std::string name_of_255;
    for (int i = 0; i < 124; ++i) {
        name_of_255 += "\xc3\xa9";  // é
    }
    name_of_255 += "._01";
    name_of_255.insert(0, 3, 'N');
    ASSERT_EQ(name_of_255.size(), 255u);
    for (const std::string& name : {name_of_255.substr(3), name_of_255}) {
        SCOPED_TRACE(name.size());
        const Run packed = run({"pack", "-q", "-o", path(name), path("disk.img")});
        EXPECT_EQ(packed.code, 0) << packed.err;
        EXPECT_TRUE(read_archive(read(name)).good());
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path(""))) {
        ++files;
    }
    EXPECT_EQ(files, 4u) << "disk.img, new, and the two archives: no temporary file left";
}

// Every input of a set is checked before anything is made: a bad third input is reported, not
// the directory that cannot be made for the first archive.
TEST_F(PackTest, EveryInputIsCheckedBeforeAnythingIsMade) {
    write("odd.img", Bytes(1000, 0));
    write("small.img", Bytes(368640, 0));
    write_text("good.txt", "Label\n");
    write_text("long.txt", std::string(721, 'x'));
    write_text("file", "");  // where the directory's parent should be
    const std::string disk = path("disk.img");
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {"the third image of no diskette size",
         {disk, disk, path("odd.img")},
         path("odd.img") + ": 1000 bytes is not the size of a diskette image (160K, 180K, 320K, "
                           "360K, 720K, 1.2M, 1.44M)"},
        {"the third label text too long",
         {"--label", path("good.txt"), "--label", path("good.txt"), "--label", path("long.txt"),
          disk, disk, disk},
         path("long.txt") + ": 721 characters, at most 720 fit"},
        {"the third label image of another format",
         {"--label-image", disk, "--label-image", disk, "--label-image", path("small.img"), disk,
          disk, disk},
         path("small.img") + ": a 360K image, but the label diskette takes the format of " + disk +
             ", 720K"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = {"pack", "--set", "S", "--directory",
                                              path("file/out")};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const Run pack = run(arguments);
        EXPECT_EQ(pack.code, exit_refused);
        EXPECT_EQ(pack.err, "kovatool pack: " + c.message + "\n");
    }
}

TEST_F(PackTest, EveryCommandHasHelpWithTheExitCodes) {
    for (const char* command : {"pack", "extract", "verify", "info", "mkblank"}) {
        SCOPED_TRACE(command);
        const Run help = run({command, "--help"});
        EXPECT_EQ(help.code, 0);
        EXPECT_EQ(help.out.rfind(std::string("Usage: kovatool ") + command, 0), 0u);
        EXPECT_NE(help.out.find("Exit codes:"), std::string::npos);
    }
    EXPECT_EQ(run({"--help"}).code, 0);
    EXPECT_EQ(run({"frobnicate"}).code, exit_usage);
    EXPECT_EQ(run({}).code, exit_usage);
}

TEST_F(PackTest, ExtractLeavesNothingBehindForADamagedArchive) {
    ASSERT_EQ(run({"pack", "-o", path("A._01"), path("disk.img")}).code, 0);
    Bytes archive = read("A._01");
    archive[8] ^= 1;  // the stored checksum
    write("A._01", archive);
    const Run extract = run({"extract", path("A._01"), "-o", path("out.img")});
    EXPECT_EQ(extract.code, exit_damaged);
    EXPECT_NE(extract.err.find(path("A._01") + ": stored checksum"), std::string::npos);
    EXPECT_FALSE(exists("out.img"));
    EXPECT_EQ(run({"extract", "--keep", path("A._01"), "-o", path("out.img")}).code, exit_damaged);
    EXPECT_TRUE(read("out.img") == read("disk.img"));
}

TEST_F(PackTest, InfoShowsFieldsLabelAndEncodings) {
    write_text("label.txt", "First line\nZürich\n");
    ASSERT_EQ(run({"pack", "-o", path("A._01"), "--description", "Info test", "--label",
                   path("label.txt"), path("disk.img")})
                  .code,
              0);
    const Run info = run({"info", path("A._01")});
    EXPECT_EQ(info.code, 0) << info.err;
    for (const char* text : {"media type:   3 (720 Kbyte)", "diskette:     1 of 1",
                             "description:  Info test", "| First line", "| Zürich",
                             "fill    160 records, 640 bytes", "raw     0 records, 0 bytes"}) {
        EXPECT_NE(info.out.find(text), std::string::npos) << text << "\n" << info.out;
    }
}

}  // namespace
}  // namespace kova::tool
