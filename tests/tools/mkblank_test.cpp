#include "tests/tools/tool_fixture.h"
#include "tools/disk_formats.h"

namespace kova::tool {
namespace {

class MkblankTest : public ToolTest {};

// mtools and dosfstools, which no one here wrote, accept every blank as an empty FAT12 diskette.
TEST_F(MkblankTest, BlanksPassFsckAndListEmpty) {
    for (const DiskFormat& format : disk_formats()) {
        SCOPED_TRACE(format.name);
        const std::string name = "blank-" + std::string(format.name) + ".img";
        ASSERT_EQ(run({"mkblank", "--format", std::string(format.name), path(name)}).code, 0);
        EXPECT_EQ(read(name).size(), format.image_bytes);
        const auto [fsck_status, fsck] = shell("fsck.fat -n '" + name + "'");
        EXPECT_EQ(fsck_status, 0) << fsck;
        const auto [mdir_status, mdir] = shell("mdir -i '" + name + "' ::");
        EXPECT_EQ(mdir_status, 0) << mdir;
        EXPECT_NE(mdir.find("No files"), std::string::npos) << mdir;
    }
}

TEST_F(MkblankTest, StackOfBlanksInNameOrder) {
    const Run stack =
        run({"mkblank", "--format", "720k", "--count", "3", "--directory", path("stack")});
    ASSERT_EQ(stack.code, 0) << stack.err;
    for (const char* name : {"stack/blank-001.img", "stack/blank-002.img", "stack/blank-003.img"}) {
        EXPECT_EQ(read(name).size(), 737280u) << name;
    }
    EXPECT_FALSE(exists("stack/blank-004.img"));
    const Run again = run({"mkblank", "--format", "720K", path("stack/blank-002.img")});
    EXPECT_EQ(again.code, exit_file_error);
    const Run unknown = run({"mkblank", "--format", "2.88M", path("x.img")});
    EXPECT_EQ(unknown.code, exit_usage);
    EXPECT_NE(unknown.err.find("unknown format \"2.88M\""), std::string::npos);
}

// A stack made again where blanks are already (some of them written and renamed, one of them a
// gap) grows behind the highest number; one that would go past blank-999.img is refused whole.
TEST_F(MkblankTest, AStackGrowsBehindItsHighestBlank) {
    const std::vector<std::string> stack = {"mkblank", "--format",    "1.44M",      "--count",
                                            "2",       "--directory", path("stack")};
    ASSERT_EQ(run(stack).code, 0);
    std::filesystem::rename(path("stack/blank-001.img"), path("stack/SET._01.img"));
    write_text("stack/blank-007.img", "not a blank, but its number counts");
    write_text("stack/blank-9.img", "no number of the stack's form");
    const Run more = run(stack);
    ASSERT_EQ(more.code, 0) << more.err;
    EXPECT_EQ(read("stack/blank-008.img").size(), 1474560u);
    EXPECT_EQ(read("stack/blank-009.img").size(), 1474560u);
    EXPECT_FALSE(exists("stack/blank-001.img"));
    EXPECT_FALSE(exists("stack/blank-010.img"));

    write_text("stack/blank-998.img", "");
    const Run past = run(stack);
    EXPECT_EQ(past.code, exit_refused);
    EXPECT_NE(past.err.find("holds blanks up to blank-998.img; 2 more would go past "
                            "blank-999.img"),
              std::string::npos)
        << past.err;
    EXPECT_FALSE(exists("stack/blank-999.img"));
}

}  // namespace
}  // namespace kova::tool
