#pragma once
// The judgement of a diskette made unusable, by every reader of FAT at hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fat/fat_reader.h"
#include "tests/fat/fat_tools.h"

namespace kova::test {

// DOS sees no file on the diskette in `file`: mdir lists none (through the directories, and in
// the root alone, which it reads where the directories lead nowhere), fsck.fat counts none
// where it reads the layout (1 or 2 FATs), and the reader of the tests finds none.
inline void expect_dos_sees_no_files(const std::string& file) {
    const std::vector<uint8_t> image = read_file(file);
    const DosView view = what_dos_sees(image);
    EXPECT_FALSE(view.sees_files()) << view.summary();
    EXPECT_TRUE(mdir_names(file).empty()) << testing::PrintToString(mdir_names(file));
    EXPECT_TRUE(mdir_names(file, false).empty()) << testing::PrintToString(mdir_names(file, false));
    if (image[0x10] <= 2) {
        std::string output;
        EXPECT_EQ(fsck_file_count(file, &output).value_or(0), 0u) << output;
    }
    if (!view.accepted) {
        return;
    }
    ToolRun directory = run_tool(*find_tool("mdir"), {"-a", "-i", file, "::"});
    EXPECT_NE(directory.output.find("No files"), std::string::npos) << directory.output;
}

}  // namespace kova::test
