#pragma once
// The whole test provider: every platform service in memory, scripted and recorded.

#include "platform/bios_video.h"
#include "platform/platform.h"
#include "test_cmos.h"
#include "test_disk.h"
#include "test_dos.h"
#include "test_keyboard.h"
#include "test_printer.h"
#include "test_screen.h"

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

}  // namespace kova::test
