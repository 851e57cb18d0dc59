#pragma once
// The 80 x 25 cell buffer shown in the terminal: code page 437 as Unicode (or ASCII and line
// drawing), attributes in PC colours or monochrome, the cursor. Only cells that changed are drawn.

#include <array>
#include <chrono>
#include <map>
#include <utility>

#include "platform/bios_video.h"
#include "platform/linux/pc_colours.h"

namespace kova::linux_provider {

class TerminalScreen : public Display {
  public:
    // On a terminal taken over (Terminal::open) with these capabilities.
    TerminalScreen(bool utf8, ColourDepth colours);

    // The cells to show; given once, before the first change.
    void show(const BiosVideo& video) { video_ = &video; }

    void bell() override;
    // Brings the terminal up to date at most every few milliseconds, so that a line written
    // character by character costs one update.
    void changed() override;

    // Brings the terminal up to date now: draws the cells that changed and places the cursor;
    // while the terminal is smaller than 80 x 25, says so instead, and draws everything again
    // once it is large enough. After a stop and a continue, takes the terminal back (its mode,
    // the keypad's application mode) and draws everything again.
    void bring_up_to_date();

    // True while the terminal, as the last update found it, is too small and shows the notice
    // instead of the screen.
    bool too_small() const { return too_small_; }

  private:
    bool large_enough();
    void draw_cell(int row, int column, uint8_t character, uint8_t attribute);
    short colour_pair(int foreground, int background);

    bool utf8_;
    ColourDepth colours_;
    const BiosVideo* video_ = nullptr;
    std::array<uint8_t, text_buffer_bytes> shown_{};
    bool shown_valid_ = false;  // false: the terminal shows something else, draw every cell
    bool too_small_ = false;
    int cursor_visibility_ = -1;  // as last set with curs_set
    std::chrono::steady_clock::time_point last_update_{};
    std::map<std::pair<int, int>, short> pairs_;
};

}  // namespace kova::linux_provider
