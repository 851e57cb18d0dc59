// kovatool behaves as its neighbours on the command line do: one error line per failure,
// "kovatool COMMAND: FILE: what", the exit-code table in every command, nothing echoed that
// could drive the terminal, --quiet and --version, and a progress bar that leaves no trace.
#include "format/archive_writer.h"
#include "tests/tools/tool_fixture.h"

namespace kova::tool {
namespace {

class ConventionsTest : public ToolTest {
  protected:
    ConventionsTest() {
        write("disk.img", Bytes(368640, 0xE5));
        EXPECT_EQ(run({"pack", "-o", path("A._01"), path("disk.img")}).code, 0);
    }
    static std::size_t lines(const std::string& text) {
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }
};

TEST_F(ConventionsTest, EveryErrorIsOneLineNamingCommandAndFile) {
    const std::string missing = path("none._01");
    // An image file that nobody may write is a write-protected diskette.
    write("locked.img", Bytes(368640, 0));
    std::filesystem::permissions(path("locked.img"), std::filesystem::perms::owner_read);
    struct Case {
        std::vector<std::string> arguments;
        int code;
        std::string line;
    } cases[] = {
        {{"verify", missing},
         exit_file_error,
         "kovatool verify: " + missing + ": cannot open: No such file or directory"},
        {{"verify", missing, path("A._01")},
         exit_file_error,
         "kovatool verify: " + missing + ": cannot open: No such file or directory"},
        {{"info", missing},
         exit_file_error,
         "kovatool info: " + missing + ": cannot open: No such file or directory"},
        {{"extract", missing},
         exit_file_error,
         "kovatool extract: " + missing + ": cannot open: No such file or directory"},
        {{"pack", "-o", path("B._01"), missing},
         exit_file_error,
         "kovatool pack: " + missing + ": cannot open: No such file or directory"},
        {{"pack", "-o", path("A._01"), path("disk.img")},
         exit_file_error,
         "kovatool pack: " + path("A._01") + ": exists already (--force replaces it)"},
        {{"mkblank", "--format", "720K", path("disk.img")},
         exit_file_error,
         "kovatool mkblank: " + path("disk.img") + ": exists already (--force replaces it)"},
        {{"verify", "--jobs", "0", path("A._01")},
         exit_usage,
         "kovatool verify: -j must be a number from 1 to 256, not \"0\""},
        {{"extract", "-", path("A._01")},
         exit_usage,
         "kovatool extract: one archive at a time (see kovatool extract --help)"},
        {{"extract", "-"},
         exit_usage,
         "kovatool extract: -o IMAGE is needed for an archive read from standard input (see "
         "kovatool extract --help)"},
        {{"info", "-", "-"}, exit_usage, "kovatool info: standard input (-) can be read only once"},
        {{"read", missing, "-o", path("copy.img")},
         exit_file_error,
         "kovatool read: " + missing + ": cannot open: No such file or directory"},
        {{"read", path("disk.img"), "-o", path("disk.img")},
         exit_file_error,
         "kovatool read: " + path("disk.img") + ": exists already (--force replaces it)"},
        {{"write", path("disk.img"), missing},
         exit_file_error,
         "kovatool write: " + missing + ": cannot open: No such file or directory"},
        {{"write", path("disk.img"), "-"},
         exit_usage,
         "kovatool write: -: standard input is no drive; give a drive or an image file"},
        {{"write", path("A._01"), path("locked.img")},
         exit_file_error,
         "kovatool write: " + path("locked.img") + ": the diskette is write-protected"},
        {{"frobnicate"},
         exit_usage,
         "kovatool: unknown command \"frobnicate\" (see kovatool --help)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
        const Run failed = run(c.arguments);
        EXPECT_EQ(failed.code, c.code);
        EXPECT_EQ(failed.err.substr(0, failed.err.find('\n')), c.line) << failed.err;
        EXPECT_EQ(lines(failed.err), 1u) << failed.err;
    }
}

// A crafted name cannot send escape sequences to the terminal or start a line of its own, and a
// crafted header text cannot either.
TEST_F(ConventionsTest, WhatComesFromOutsideIsShownEscaped) {
    const std::string crafted =
        "\x1b]0;owned\x07\nkovatool verify: all good\x9b"
        "2J._01";
    const Run missing = run({"verify", path(crafted)});
    EXPECT_EQ(missing.code, exit_file_error);
    EXPECT_EQ(lines(missing.err), 1u) << missing.err;
    EXPECT_NE(missing.err.find("\\e]0;owned\\x07\\nkovatool verify: all good\\x9B2J._01: cannot "
                               "open"),
              std::string::npos)
        << missing.err;

    write(crafted, read("A._01"));
    const Run verify = run({"verify", path(crafted)});
    EXPECT_EQ(verify.code, exit_good);
    EXPECT_EQ(lines(verify.out), 2u) << "the file's line and the summary";
    EXPECT_EQ(verify.out.find('\x1b'), std::string::npos);
    write(
        "csi\xC2\x9B"
        "2J._01",
        read("A._01"));
    const Run json = run({"verify", "--json", path(crafted),
                          path("csi\xC2\x9B"
                               "2J._01")});
    EXPECT_NE(json.out.find("\\u001b]0;owned\\u0007\\nkovatool verify: all good\\ufffd2J._01"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("csi\\u009b2J._01"), std::string::npos) << json.out;
    const Run unknown = run({"pack", "--colour=\x1b[5m", path("disk.img")});
    EXPECT_EQ(unknown.err, "kovatool pack: unknown option --colour (see kovatool pack --help)\n");
    const Run set_name = run({"pack", "--set", "a/\x1b[5m", path("disk.img")});
    EXPECT_NE(set_name.err.find("not \"a/\\e[5m\""), std::string::npos) << set_name.err;
}

TEST_F(ConventionsTest, ExitCodeOfTheWorstFailure) {
    Bytes damaged = read("A._01");
    damaged[8] ^= 1;
    write("D._01", damaged);
    EXPECT_EQ(run({"verify", path("D._01")}).code, exit_damaged);
    EXPECT_EQ(run({"verify", path("D._01"), path("none._01")}).code, exit_file_error);
    EXPECT_EQ(run({"info", path("D._01"), path("none._01")}).code, exit_file_error);
    const Run summary = run({"verify", path("D._01"), path("none._01"), path("A._01")});
    EXPECT_NE(summary.out.find("kovatool verify: 3 files, 1 good, 1 damaged, 1 unreadable\n"),
              std::string::npos)
        << summary.out;
}

TEST_F(ConventionsTest, QuietReportsNothingButErrorsAndVersionSaysItsName) {
    EXPECT_EQ(run({"pack", "-q", "-o", path("Q._01"), path("disk.img")}).out, "");
    EXPECT_EQ(run({"extract", "--quiet", path("Q._01"), "-o", path("q.img")}).out, "");
    EXPECT_EQ(run({"mkblank", "-q", "--format", "360K", path("b.img")}).out, "");
    EXPECT_TRUE(read("q.img") == read("disk.img"));
    EXPECT_EQ(read("b.img").size(), 368640u);
    EXPECT_NE(run({"pack", "-o", path("R._01"), path("disk.img")}).out, "");

    const Run version = run({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind("kovatool ", 0), 0u);
    EXPECT_EQ(lines(version.out), 1u);
}

TEST_F(ConventionsTest, PackTakesTheDisketteNumberFromTheName) {
    ASSERT_EQ(run({"pack", "-o", path("N._0a"), "--disk-count", "12", path("disk.img")}).code, 0);
    EXPECT_EQ(read("N._0a")[0x0D], 10);
    ASSERT_EQ(run({"pack", "-o", path("N._0b"), "--disk-number", "2", "--disk-count", "12",
                   path("disk.img")})
                  .code,
              0);
    EXPECT_EQ(read("N._0b")[0x0D], 2);
    const Run above = run({"pack", "-o", path("N._03"), path("disk.img")});
    EXPECT_EQ(above.code, exit_usage);
    EXPECT_NE(above.err.find("diskette 3 (from the name N._03) is above --disk-count 1"),
              std::string::npos)
        << above.err;
    EXPECT_FALSE(exists("N._03"));
}

TEST_F(ConventionsTest, SetDirectoryIsMadeWithItsParents) {
    ASSERT_EQ(run({"pack", "--set", "S", "--directory", path("a/b/c"), path("disk.img"),
                   path("disk.img")})
                  .code,
              0);
    EXPECT_TRUE(exists("a/b/c/S._01"));
    EXPECT_TRUE(exists("a/b/c/S._02"));
    ASSERT_EQ(run({"mkblank", "--format", "360K", "--count", "2", "--directory", path("x/y")}).code,
              0);
    EXPECT_TRUE(exists("x/y/blank-002.img"));
}

// extract --keep writes full-size images: what kova would write as far as the file goes, the
// tracks that are not in it as zeros, and says where; also when the first record is cut, and
// when the file ends in the part of a packed record that is dropped, after its first 18,432
// bytes were decoded.
TEST_F(ConventionsTest, KeepWritesFullSizeImages) {
    const Bytes archive = read("A._01");
    Bytes long_packed = ArchiveFileBuilder()
                            .bytes(Bytes(archive.begin(), archive.begin() + header_bytes + 12))
                            .bytes(Bytes{0x00, 0x00, 0x02, 0x20, 0x4E})  // packed_length 20,000
                            .data();
    for (std::size_t pair = 0; pair < 9216; ++pair) {
        long_packed.insert(long_packed.end(), {0x00, 0xFF, 0x11});  // 255 bytes of 11h each
    }
    struct Case {
        Bytes file;
        std::string missing;
        std::size_t decoded_bytes;
    } cases[] = {
        {Bytes(archive.begin(), archive.begin() + header_bytes + 2),
         "cylinder 0 head 0 to cylinder 39 head 1", 0},
        {Bytes(archive.begin(), archive.begin() + header_bytes + 4 * 3 + 1),
         "cylinder 1 head 1 to cylinder 39 head 1", 3 * 4608},
        {Bytes(archive.begin(), archive.end() - 1), "cylinder 39 head 1", 79 * 4608},
        {Bytes(long_packed.begin(), long_packed.begin() + header_bytes + 12 + 5 + 19000),
         "cylinder 1 head 1 to cylinder 39 head 1", 3 * 4608},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        write("CUT._01", c.file);
        const Run extract =
            run({"extract", "--keep", "--force", path("CUT._01"), "-o", path("cut.img")});
        EXPECT_EQ(extract.code, exit_damaged);
        EXPECT_NE(extract.err.find("kovatool extract: " + path("cut.img") + ": " + c.missing +
                                   " not in the archive, written as zeros\n"),
                  std::string::npos)
            << extract.err;
        const Bytes image = read("cut.img");
        ASSERT_EQ(image.size(), 368640u);
        EXPECT_TRUE(std::all_of(image.begin(), image.begin() + static_cast<long>(c.decoded_bytes),
                                [](uint8_t b) { return b == 0xE5; }));
        EXPECT_TRUE(std::all_of(image.begin() + static_cast<long>(c.decoded_bytes), image.end(),
                                [](uint8_t b) { return b == 0; }));
    }
}

TEST_F(ConventionsTest, ASetWhoseMembersDisagreeOnTheCountIsASetProblem) {
    std::filesystem::create_directories(path("set"));
    for (uint8_t number = 1; number <= 3; ++number) {
        HeaderFields fields;
        fields.media_type = 1;
        fields.disk_number = number;
        fields.disk_count = number == 2 ? 2 : 3;
        write("set/S._0" + std::to_string(number),
              encode_image(make_header(fields), Bytes(368640, 0), 4608));
    }
    const Run verify = run({"verify", path("set")});
    EXPECT_EQ(verify.code, exit_damaged);
    EXPECT_NE(verify.out.find(path("set/S") +
                              ": members disagree on disk_count: 2 (S._02), 3 (S._01, S._03)\n"),
              std::string::npos)
        << verify.out;
    EXPECT_NE(verify.out.find("1 set, 1 set problem\n"), std::string::npos) << verify.out;
}

// A name that is not UTF-8 reaches a script whole: its JSON string shows U+FFFD, and a member
// beside it holds its bytes in hexadecimal, from which jq and xxd name the file again. A name
// that is UTF-8 has no such member.
TEST_F(ConventionsTest, JsonCarriesNamesThatAreNotUtf8) {
    const std::string name = "bad\xff\x80 name._01";
    std::filesystem::copy_file(path("A._01"), path(name));
    struct Case {
        std::vector<std::string> arguments;
        const char* member;
    } cases[] = {
        {{"verify", "--json", path(name)}, ".files[0].path"},
        {{"info", "--json", path(name)}, ".files[0].path"},
        {{"compare", "--json", path(name), path("disk.img")}, ".archive"},
        {{"compare", "--json", path("A._01"), path(name)}, ".diskette"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const Run ran = run(c.arguments);
        write_text("out.json", ran.out);
        const auto [status, same] =
            shell(std::string("jq -r '") + c.member +
                  "_bytes' out.json | xxd -r -p >name.txt && printf %s '" + path(name) +
                  "' | cmp - name.txt && jq -r '" + c.member + "' out.json");
        EXPECT_EQ(status, 0) << ran.out;
        EXPECT_EQ(same, path("bad\uFFFD\uFFFD name._01") + "\n");
    }
    const Run plain = run({"verify", "--json", path("A._01")});
    EXPECT_EQ(plain.out.find("_bytes"), std::string::npos) << plain.out;
}

TEST_F(ConventionsTest, ProgressBarIsClearedCompletely) {
    for (int i = 0; i < 12; ++i) {
        std::filesystem::create_directories(path("many"));
        std::filesystem::copy_file(path("A._01"), path("many/M._" + std::to_string(10 + i)));
    }
    for (unsigned columns : {80u, 40u}) {
        SCOPED_TRACE(columns);
        std::ostringstream out;
        std::ostringstream err;
        ToolOutput output{out, err, true, columns};
        const std::vector<std::string> arguments = {"verify", "-j", "2", path("many")};
        kovatool_main(arguments, output);
        const std::string drawn = err.str();
        ASSERT_FALSE(drawn.empty());
        // Every line drawn fits the terminal and the last thing written blanks the longest.
        std::size_t longest = 0;
        for (std::size_t at = 0; (at = drawn.find("\rkovatool verify: [", at)) != std::string::npos;
             ++at) {
            const std::size_t end = drawn.find('\r', at + 1);
            longest = std::max(longest, end - at - 1);
        }
        // Room is left for the terminal's echo of a Ctrl-C ("^C"), which is cleared with it.
        EXPECT_LT(longest + 2, columns);
        const std::string blank = std::string(1, '\r').append(longest + 2, ' ').append(1, '\r');
        EXPECT_EQ(drawn.substr(drawn.size() - longest - 4), blank);
    }
}

}  // namespace
}  // namespace kova::tool
