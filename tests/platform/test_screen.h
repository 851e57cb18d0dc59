#pragma once
// The screen of the tests: the shared BIOS video over its cell buffer, shown nowhere; tests read
// the cells back.

#include <string>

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

}  // namespace kova::test
