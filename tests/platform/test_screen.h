#pragma once
// The screen of the tests: the shared BIOS video over its cell buffer, shown nowhere; tests read
// the cells back.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bios_video.h"

namespace kova::test {

class TestDisplay : public Display {
  public:
    int bells = 0;
    int changes = 0;

    void bell() override { ++bells; }
    void changed() override { ++changes; }
};

// The characters of `length` cells of `row` from `column`.
std::string screen_text(const BiosVideo& video, int row, int column, int length);

// Character then attribute of every cell of the rectangle, row by row (the layout of a saved
// window), to compare a rectangle before and after.
std::vector<uint8_t> screen_cells(const BiosVideo& video, int top, int left, int bottom, int right);

// The rectangle's cells in a whole-screen snapshot taken with screen_cells(video, 0, 0, 24, 79).
std::vector<uint8_t> screen_cells_of(const std::vector<uint8_t>& snapshot, int top, int left,
                                     int bottom, int right);

// True when every cell of the rectangle holds `character` in `attribute`.
bool screen_filled(const BiosVideo& video, int top, int left, int bottom, int right,
                   uint8_t character, uint8_t attribute);

// Gives every cell of the screen a character and attribute of its own (derived from its place),
// so that a test sees which cells an operation changed.
void fill_screen_pattern(BiosVideo& video);

}  // namespace kova::test
