#include "platform/dos_names.h"

#include <gtest/gtest.h>

namespace kova {
namespace {

TEST(DosNamesTest, PatternsMatchBaseAndExtensionApart) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*._*", "PROJECT._01", true},
        {"*._*", "project._0a", true},
        {"PROJECT._0A", "project._0a", true},  // letters without regard to case
        {"*._*", "PROJECT.01", false},         // the extension must begin with an underscore
        {"*._*", "PROJECT", false},            // no dot: an empty extension
        {"*", "README", true},
        {"*", "README.TXT", false},  // a pattern without a dot wants an empty extension
        {"*.*", "README", true},
        {"?._01", "A._01", true},
        {"?._01", "AB._01", false},
        {"A*B._01", "AXXB._01", true},
        {"A*B._01", "AXXC._01", false},
        {"*._*", "release.2024._01", true},  // the last dot parts base and extension
        {"release.2024._01", "RELEASE.2024._01", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dos_name_matches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
    }
}

TEST(DosNamesTest, SearchPathsSplitAtTheLastSeparatorOrDriveColon) {
    struct Case {
        const char* path;
        const char* directory;
        const char* pattern;
    };
    const Case cases[] = {
        {"*._*", "", "*._*"},
        {"SUB\\PROJECT._01", "SUB/", "PROJECT._01"},
        {"SUB/DEEP\\*._*", "SUB/DEEP/", "*._*"},
        {"A:PROJECT._01", "", "PROJECT._01"},  // a drive letter alone: the current directory
        {"SUB\\", "SUB/", ""},
    };
    for (const Case& c : cases) {
        const SearchPath split = split_search_path(c.path);
        EXPECT_EQ(split.directory, c.directory) << c.path;
        EXPECT_EQ(split.pattern, c.pattern) << c.path;
    }
    EXPECT_EQ(to_slash_path("A\\B/C\\"), "A/B/C/");
}

}  // namespace
}  // namespace kova
