#pragma once
// What every function of the screen kit works on, and all it may touch: the BIOS video with the
// text screen buffer and DOS console output, the BIOS keyboard, and the screen's own state (the
// settings init_video and init_keyboard make, the scratch line). The run holds one, built on
// its platform; a test builds one on a test platform alone.

#include <cstdint>
#include <string>

#include "platform/far_memory.h"
#include "platform/keyboard.h"
#include "platform/video.h"

namespace kova {

struct Screen {
    Screen(Video& video_services, Keyboard& keyboard_services)
        : video(video_services), keyboard(keyboard_services) {}
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    Video& video;
    Keyboard& keyboard;

    int16_t screen_rows = 25;
    int16_t screen_cols = 80;
    FarAddress video_segment{0, 0xB800};
    uint8_t attr_normal = 0x07;
    uint8_t attr_reverse = 0x70;
    uint8_t attr_alert = 0x70;
    uint8_t attr_initial = 0x07;

    bool enhanced_keyboard = false;  // which INT 16h functions read_key and key_waiting use

    // Formatted lines are built here before they are written; a string, so no line overflows.
    std::string text_line;
};

}  // namespace kova
