#include "format/archive_names.h"

#include <gtest/gtest.h>

namespace kova {
namespace {

TEST(ArchiveNamesTest, NameIsSetNameUnderscoreAndTwoLowerCaseHexDigits) {
    struct Case {
        unsigned number;
        const char* name;
    } cases[] = {
        {1, "PROJECT._01"},  {10, "PROJECT._0a"},  {15, "PROJECT._0f"},
        {16, "PROJECT._10"}, {171, "PROJECT._ab"}, {255, "PROJECT._ff"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(archive_file_name("PROJECT", c.number), c.name) << c.number;
    }
}

TEST(ArchiveNamesTest, LongBaseNameIsKeptWhole) {
    EXPECT_EQ(archive_file_name("release-2024", 3), "release-2024._03");
    NameParts parts = split_file_name("release-2024._03");
    EXPECT_EQ(parts.base, "release-2024");
    EXPECT_EQ(parts.extension, "._03");
}

TEST(ArchiveNamesTest, SplitsAtTheLastDot) {
    struct Case {
        const char* name;
        const char* base;
        const char* extension;
    } cases[] = {
        {"PROJECT._0C", "PROJECT", "._0C"},
        {"NOTES._TX", "NOTES", "._TX"},
        {"README", "README", ""},
        {"X.", "X", "."},
        // A base holding a dot of its own names its other members with that dot.
        {"my.set._02", "my.set", "._02"},
    };
    for (const Case& c : cases) {
        NameParts parts = split_file_name(c.name);
        EXPECT_EQ(parts.base, c.base) << c.name;
        EXPECT_EQ(parts.extension, c.extension) << c.name;
        if (parts.extension.size() > 2) {
            EXPECT_EQ(parts.base + parts.extension, c.name);
        }
    }
}

TEST(ArchiveNamesTest, DiskNumberFromHexDigitsBehindDotAndUnderscore) {
    struct Case {
        const char* extension;
        uint16_t number;
    } cases[] = {
        {"._0C", 12},     {"._0c", 12}, {"._ff", 255},
        {"._FF", 255},    {"._1", 1},   {"._1x", 1},  // up to the first other character
        {"._TX", 0},                                  // no digit
        {"._", 0},                                    // nothing behind the underscore
        {".", 0},                                     // a lone dot
        {"", 0},                                      // no extension
        {".a1", 1},        // the second character is skipped whatever it is
        {"._10a", 0x10a},  // longer names give more digits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(disk_number_from_extension(c.extension), c.number) << c.extension;
    }
}

}  // namespace
}  // namespace kova
