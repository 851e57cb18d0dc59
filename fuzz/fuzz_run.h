#pragma once
// One run of the program's code on the test provider, with the screen and keyboard set up, as a
// fuzz target needs it.

#include <cstdint>
#include <memory>
#include <vector>

#include "format/blank_format.h"
#include "format/media.h"
#include "run/archive_state.h"
#include "run/diskette_state.h"
#include "run/kova.h"
#include "screen/keyboard_input.h"
#include "screen/screen.h"
#include "tests/platform/test_platform.h"

namespace kova::fuzz {

struct FuzzRun {
    FuzzRun() : platform(provider.platform()), kova(platform) {
        init_video(kova.screen);
        init_keyboard(kova.screen);
    }

    // Eight dialog answers, one per bit from the lowest: 1 Enter, 0 Esc. A dialog after them
    // ends the run with ScriptExhausted.
    void script_answers(uint8_t bits) {
        std::vector<uint16_t> keys;
        for (int bit = 0; bit < 8; ++bit) {
            keys.push_back((bits >> bit & 1) != 0 ? test::keys::enter : test::keys::esc);
        }
        provider.keyboard.script(keys);
    }

    test::TestPlatform provider;
    Platform platform;
    Kova kova;
};

// The media state that identify_diskette leaves for a diskette of media_table row `row` (0 to
// 6) with its standard boot sector, and a data header of that type: what a transfer starts from.
inline const MediaGeometry& set_media(Kova& kova, unsigned row) {
    const MediaGeometry& media = media_table[row];
    kova.diskette.inserted_media_type = media.type;
    kova.diskette.media_index = static_cast<uint16_t>(row);
    kova.diskette.track_bytes = static_cast<uint16_t>(media.sectors_per_track * sector_bytes);
    kova.diskette.boot_buffer = *standard_boot_sector(media.type);
    kova.archive.data_header.set_media_type(static_cast<uint8_t>(media.type));
    return media;
}

// The run's buffers are too large for the stack.
inline std::unique_ptr<FuzzRun> make_run() {
    return std::make_unique<FuzzRun>();
}

}  // namespace kova::fuzz
