#pragma once
// The state of the screens for one run: the screen layer's settings, the keyboard binding, the
// scratch text line, the transfer type chosen on the set overview and the media summary's counts.

#include <array>
#include <cstdint>
#include <string>

#include "platform/far_memory.h"

namespace kova {

constexpr int media_name_rows = 9;  // types 0 to 7 and the end row

struct UiState {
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

    uint8_t transfer_all = 0xFF;  // FFh: all diskettes; 00h: selected diskettes
    // The number of diskettes the set overview announced.
    uint8_t announced_disk_count = 0;
    // The needed counts of the media name table, by media type, written by the media summary;
    // the end row holds FFh.
    std::array<uint8_t, media_name_rows> needed_counts{0, 0, 0, 0, 0, 0, 0, 0, 0xFF};
};

}  // namespace kova
