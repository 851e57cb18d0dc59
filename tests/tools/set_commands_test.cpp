// extract and compare take a whole set directory: every member's images as NAME._nn.img files
// (as a kova stack leaves them), one line per diskette and a summary, one JSON object for the
// set, and a set written whole or not at all. The diskettes come from mkfs.fat and mcopy.
#include "tests/fat/fat_layouts.h"
#include "tests/fat/fat_tools.h"
#include "tests/tools/tool_fixture.h"

namespace kova::tool {
namespace {

class SetCommandsTest : public ToolTest {
  protected:
    void SetUp() override {
        if (std::optional<std::string> missing = test::missing_fat_tools()) {
            GTEST_SKIP() << *missing;
        }
        // P._01 and P._03 are 1.44M diskettes, P._02 a 720K one with a label image.
        disks_ = {test::filled_image(test::standard_layout(4)),
                  test::filled_image(test::standard_layout(3)),
                  test::blank_image(test::standard_layout(4))};
        for (std::size_t i = 0; i < disks_.size(); ++i) {
            write("disk" + std::to_string(i + 1) + ".img", disks_[i]);
        }
        write("label.img", test::blank_image(test::standard_layout(3)));
        ASSERT_EQ(run({"pack", "--set", "P", "--directory", path("set"), "--label-image", "",
                       "--label-image", path("label.img"), "--label-image", "", path("disk1.img"),
                       path("disk2.img"), path("disk3.img")})
                      .code,
                  0);
    }

    std::vector<Bytes> disks_;
};

TEST_F(SetCommandsTest, ExtractWritesEveryMemberAndTheSetWhole) {
    Run extracted = run({"extract", path("set"), "--directory", path("out/a")});
    EXPECT_EQ(extracted.code, exit_good) << extracted.err;
    EXPECT_EQ(extracted.out, path("set/P._01") + ": " + path("out/a/P._01.img") + " (1.44M)\n" +
                                 path("set/P._02") + ": " + path("out/a/P._02.img") + ", " +
                                 path("out/a/P._02.label.img") + " (720K)\n" + path("set/P._03") +
                                 ": " + path("out/a/P._03.img") +
                                 " (1.44M)\nkovatool extract: " + path("set") +
                                 ": 3 diskettes; 4 images written to " + path("out/a") + "\n");
    for (std::size_t i = 0; i < disks_.size(); ++i) {
        EXPECT_TRUE(read("out/a/P._0" + std::to_string(i + 1) + ".img") == disks_[i]) << i;
    }
    EXPECT_TRUE(read("out/a/P._02.label.img") == read("label.img"));

    extracted = run({"extract", "--json", "--force", path("set"), "--directory", path("out/a")});
    EXPECT_EQ(extracted.code, exit_good);
    write_text("out.json", extracted.out);
    const auto [status, summary] = shell(
        "jq -r '[.written, .good, (.archives | length), (.archives[1].images | length), "
        ".archives[1].images[1].image] | @tsv' out.json");
    EXPECT_EQ(summary, "true\ttrue\t3\t2\tlabel\n");
}

// A damaged member, or one missing from the set, and nothing of the set is written (not even
// the directory made for it); --keep writes what there is.
TEST_F(SetCommandsTest, NothingOfASetThatIsNotWholeIsWritten) {
    Bytes damaged = read("set/P._02");
    damaged[8] ^= 1;  // the stored checksum
    write("set/P._02", damaged);
    Run extracted = run({"extract", path("set"), "--directory", path("out")});
    EXPECT_EQ(extracted.code, exit_damaged);
    EXPECT_NE(extracted.err.find("kovatool extract: " + path("set/P._02") + ": stored checksum "),
              std::string::npos)
        << extracted.err;
    EXPECT_NE(extracted.out.find(path("set/P._02") + ": damaged, not written\n"),
              std::string::npos);
    EXPECT_NE(extracted.out.find("kovatool extract: " + path("set") +
                                 ": 3 diskettes, 1 damaged; nothing written (--keep writes the "
                                 "set all the same)\n"),
              std::string::npos)
        << extracted.out;
    EXPECT_FALSE(exists("out"));
    extracted = run({"extract", "--keep", path("set"), "--directory", path("out")});
    EXPECT_EQ(extracted.code, exit_damaged);
    EXPECT_TRUE(exists("out/P._02.img") && exists("out/P._01.img"));

    std::filesystem::remove(path("set/P._02"));
    extracted = run({"extract", path("set"), "--directory", path("other")});
    EXPECT_EQ(extracted.code, exit_damaged);
    EXPECT_EQ(extracted.err,
              "kovatool extract: " + path("set/P") + ": diskette 2 missing (P._02)\n");
    EXPECT_FALSE(exists("other"));
}

// compare of a set against a directory of images: each diskette in one line, a missing image
// and a changed one reported while the others are compared, the exit code that of the worst.
TEST_F(SetCommandsTest, CompareTellsEachDisketteOfTheSet) {
    std::filesystem::create_directories(path("stack"));
    write("stack/P._01.img", disks_[0]);
    Bytes changed = disks_[2];
    changed[700000] ^= 1;
    write("stack/P._03.img", changed);
    Run compared = run({"compare", path("set"), path("stack")});
    EXPECT_EQ(compared.code, exit_file_error) << "a missing image could not be read";
    EXPECT_EQ(compared.out, path("stack/P._01.img") + ": identical to " + path("set/P._01") +
                                " (1.44M, 160 tracks)\n" + path("stack/P._02.img") +
                                ": missing, so not compared with " + path("set/P._02") + "\n" +
                                path("stack/P._03.img") + ": 1 of 160 tracks differs from " +
                                path("set/P._03") + "\nkovatool compare: " + path("set") +
                                " against " + path("stack") +
                                ": 3 diskettes, 1 identical, 1 different, 1 missing\n");
    EXPECT_EQ(compared.err, "");

    write("stack/P._02.img", disks_[1]);
    write("stack/P._03.img", disks_[2]);
    compared = run({"compare", path("set"), path("stack")});
    EXPECT_EQ(compared.code, exit_good) << compared.out;
    write("stack/P._02.label.img", read("label.img"));
    compared = run({"compare", "--label", "--json", path("set"), path("stack")});
    EXPECT_EQ(compared.code, exit_good) << "P._01 and P._03 have no label diskettes";
    write_text("out.json", compared.out);
    const auto [status, verdicts] =
        shell("jq -r '[.diskettes[].verdict] + [.identical] | @tsv' out.json");
    EXPECT_EQ(verdicts, "no_label_image\tidentical\tno_label_image\ttrue\n");
}

TEST_F(SetCommandsTest, WrongUseIsOneLine) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"extract", path("set")},
         "the images of a set go to --directory OUT, without -o or --label-output (see kovatool "
         "extract --help)"},
        {{"extract", path("set/P._01"), "--directory", path("out")},
         "--directory is for the images of a set directory; give -o IMAGE (see kovatool extract "
         "--help)"},
        {{"compare", path("set"), path("disk1.img")},
         path("disk1.img") +
             ": not a directory; a set is compared with the images of a directory (see kovatool "
             "compare --help)"},
        {{"compare", "--svg", path("m.svg"), path("set"), path("set")},
         "--svg draws one diskette: compare the member alone (see kovatool compare --help)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const Run refused = run(c.arguments);
        EXPECT_EQ(refused.code, exit_usage);
        EXPECT_EQ(refused.err, std::string(c.arguments[0] == "extract" ? "kovatool extract: "
                                                                       : "kovatool compare: ") +
                                   c.error + "\n");
    }
}

}  // namespace
}  // namespace kova::tool
