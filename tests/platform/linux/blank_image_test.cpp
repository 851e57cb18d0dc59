#include "platform/linux/blank_image.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/fat/fat_tools.h"
#include "tests/support/temporary_directory.h"

namespace kova::linux_provider {
namespace {

// Images made by mkfs.fat and mtools, which this program did not write, and what the stack
// must make of each.
class BlankImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mkfs_ = find_tool("mkfs.fat");
        mcopy_ = find_tool("mcopy");
        mdel_ = find_tool("mdel");
        if (!mkfs_ || !mcopy_ || !mdel_) {
            GTEST_SKIP() << "dosfstools or mtools is not installed";
        }
        setenv("MTOOLS_SKIP_CHECK", "1", 1);
    }

    // A fresh FAT image of `kbytes` made by mkfs.fat with `options`.
    std::string formatted(const std::string& name, const std::vector<std::string>& options,
                          int kbytes = 1440) {
        std::string image = dir_.file(name);
        std::vector<std::string> arguments = {"-C"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(image);
        arguments.push_back(std::to_string(kbytes));
        ToolRun made = run_tool(*mkfs_, arguments);
        EXPECT_EQ(made.status, 0) << made.output;
        return image;
    }
    void copy_on(const std::string& image, const std::string& file_name) {
        std::string source = dir_.file(file_name);
        write_file(source, {'h', 'i'});
        ToolRun copied = run_tool(*mcopy_, {"-i", image, source, "::"});
        EXPECT_EQ(copied.status, 0) << copied.output;
    }
    static bool blank(const std::string& image) {
        std::vector<uint8_t> bytes = read_file(image);
        return holds_no_files(
            [&](uint64_t offset, std::span<uint8_t> buffer) {
                if (offset + buffer.size() > bytes.size()) {
                    return false;
                }
                std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), buffer.size(),
                            buffer.begin());
                return true;
            },
            bytes.size());
    }

    std::optional<std::string> mkfs_, mcopy_, mdel_;
    test::TemporaryDirectory dir_;
};

TEST_F(BlankImageTest, FreshlyFormattedImagesAreBlankWhateverTheirLayout) {
    EXPECT_TRUE(blank(formatted("plain.img", {})));
    EXPECT_TRUE(blank(formatted("labelled.img", {"-n", "RELEASE"}))) << "a volume label is no file";
    EXPECT_TRUE(blank(formatted("one-fat.img", {"-f", "1", "-r", "112"})));
    EXPECT_TRUE(blank(formatted("small.img", {}, 360)));
    EXPECT_TRUE(blank(formatted("reserved.img", {"-R", "4", "-s", "2"}, 720)));
}

TEST_F(BlankImageTest, AnImageWithAFileInItsRootIsNotBlank) {
    std::string image = formatted("files.img", {"-n", "RELEASE"});
    copy_on(image, "README.TXT");
    EXPECT_FALSE(blank(image));

    std::string long_name = formatted("long.img", {});
    copy_on(long_name, "a file with a long name.txt");
    EXPECT_FALSE(blank(long_name));
}

TEST_F(BlankImageTest, AFileDeletedAgainLeavesTheImageBlank) {
    std::string image = formatted("deleted.img", {});
    copy_on(image, "GONE.TXT");
    ToolRun deleted = run_tool(*mdel_, {"-i", image, "::GONE.TXT"});
    ASSERT_EQ(deleted.status, 0) << deleted.output;
    EXPECT_TRUE(blank(image));
}

TEST_F(BlankImageTest, WhatIsNoFatFileSystemIsNotBlank) {
    write_file(dir_.file("zeros.img"), std::vector<uint8_t>(1474560, 0));
    EXPECT_FALSE(blank(dir_.file("zeros.img")));
    write_file(dir_.file("formatted.img"), std::vector<uint8_t>(1474560, 0xF6));
    EXPECT_FALSE(blank(dir_.file("formatted.img")));

    // A root directory said to lie past the end of the image.
    std::vector<uint8_t> bytes = read_file(formatted("short.img", {}));
    bytes.resize(19 * 512);
    write_file(dir_.file("cut.img"), bytes);
    EXPECT_FALSE(blank(dir_.file("cut.img")));
}

}  // namespace
}  // namespace kova::linux_provider
