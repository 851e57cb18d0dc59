#pragma once
// The whole test provider: every platform service in memory, scripted and recorded.

#include <string>
#include <vector>

#include "format/archive_header.h"
#include "platform/bios_video.h"
#include "platform/platform.h"
#include "tests/platform/test_cmos.h"
#include "tests/platform/test_disk.h"
#include "tests/platform/test_dos.h"
#include "tests/platform/test_keyboard.h"
#include "tests/platform/test_printer.h"
#include "tests/platform/test_screen.h"

namespace kova::test {

struct TestPlatform {
    explicit TestPlatform(BiosVideo::Settings video_settings = {})
        : video(display, video_settings) {}

    TestDisplay display;
    BiosVideo video;
    ScriptedKeyboard keyboard;
    TestDos dos;
    TestDisk disk;
    TestPrinter printer;
    TestCmos cmos;

    Platform platform() { return Platform{dos, disk, video, keyboard, printer, cmos}; }
};

// The bytes of an archive file that holds only a header: diskette `number` of `count`.
inline std::vector<uint8_t> header_only_archive(uint8_t number, uint8_t count,
                                                const std::string& description = {}) {
    ArchiveHeader header = ArchiveHeader::initial();
    header.set_disk_number(number);
    header.set_disk_count(count);
    header.set_description(description);
    return {header.bytes.begin(), header.bytes.end()};
}

}  // namespace kova::test
