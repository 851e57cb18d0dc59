#include "platform/linux/drive_types.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/linux/image_drive.h"
#include "tests/support/temporary_directory.h"

namespace kova::linux_provider {
namespace {

using test::TemporaryDirectory;
using test::write_file;

TEST(DriveTypeOption, AcceptsTheNamesAndTheNumbers) {
    struct Case {
        const char* text;
        uint8_t type;
    } cases[] = {
        {"none", 0},  {"360K", 1}, {"1.2M", 2}, {"720K", 3}, {"1.44M", 4},
        {"1.44m", 4}, {"NONE", 0}, {"0", 0},    {"4", 4},    {"15", 15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.type, parse_drive_type(c.text)) << c.text;
    }
    for (const char* bad : {"", "16", "-1", "4x", "1.44", "2.88M", " 4", "0x4"}) {
        EXPECT_FALSE(parse_drive_type(bad)) << '"' << bad << '"';
    }
}

TEST(FloppyDriverType, MapsTheDriverNames) {
    struct Case {
        const char* name;
        uint8_t type;
    } cases[] = {{"(null)", 0}, {"d360", 1}, {"h1200", 2}, {"D720", 3}, {"H1440", 4}, {"E2880", 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.type, floppy_drive_type(c.name)) << c.name;
    }
    EXPECT_FALSE(floppy_drive_type("h1440"));
    EXPECT_FALSE(floppy_drive_type(""));
}

TEST(NvramDriveType, ReadsRegister10hAtOffset2) {
    TemporaryDirectory dir;
    write_file(dir.file("nvram"), {0x00, 0x00, 0x42, 0x00});
    EXPECT_EQ(4, nvram_drive_type(0, dir.file("nvram")));
    EXPECT_EQ(2, nvram_drive_type(1, dir.file("nvram")));
    write_file(dir.file("short"), {0x00, 0x00});
    EXPECT_FALSE(nvram_drive_type(0, dir.file("short")));
    EXPECT_FALSE(nvram_drive_type(0, dir.file("missing")));
    EXPECT_FALSE(nvram_drive_type(0, dir.path().string()));  // a directory
    // A file that opens but whose reads fail, as /dev/nvram does where the CMOS checksum is
    // wrong (EIO): nothing below address 4096 is mapped.
    EXPECT_FALSE(nvram_drive_type(0, "/proc/self/mem"));
}

TEST(LinuxCmos, Register10hHoldsBothDrivesTypes) {
    TemporaryDirectory dir;
    write_file(dir.file("a.img"), std::vector<uint8_t>(1474560));
    write_file(dir.file("b.img"), std::vector<uint8_t>(368640));
    ImageDrive a(dir.file("a.img"), std::nullopt, std::chrono::milliseconds(0));
    ImageDrive b(dir.file("b.img"), std::nullopt, std::chrono::milliseconds(0));
    ImageDrive typed(dir.file("b.img"), 2, std::chrono::milliseconds(0));

    EXPECT_EQ(0x41, LinuxCmos(&a, &b).read_register(0x10));
    EXPECT_EQ(0x42, LinuxCmos(&a, &typed).read_register(0x10));
    EXPECT_EQ(0x40, LinuxCmos(&a, nullptr).read_register(0x10));
    EXPECT_EQ(0x01, LinuxCmos(nullptr, &b).read_register(0x10));
    EXPECT_EQ(0x00, LinuxCmos(&a, &b).read_register(0x0E));
}

}  // namespace
}  // namespace kova::linux_provider
