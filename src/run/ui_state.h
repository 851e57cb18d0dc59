#pragma once
// The state of the screens for one run: the transfer type chosen on the set overview and the
// media summary's counts. The screen kit's own state is its Screen (screen/screen_kit.h).

#include <array>
#include <cstdint>

namespace kova {

constexpr int media_name_rows = 9;  // types 0 to 7 and the end row

struct UiState {
    uint8_t transfer_all = 0xFF;  // FFh: all diskettes; 00h: selected diskettes
    // The number of diskettes the set overview announced.
    uint8_t announced_disk_count = 0;
    // The needed counts of the media name table, by media type, written by the media summary;
    // the end row holds FFh.
    std::array<uint8_t, media_name_rows> needed_counts{0, 0, 0, 0, 0, 0, 0, 0, 0xFF};
};

}  // namespace kova
