#pragma once
// The terminal taken over with curses for the run and given back on every way out: its modes,
// the hand-over to a child, standard output held back while the screen is shown.

#include <termios.h>

#include <optional>
#include <string>

#include "platform/linux/linux_dos.h"
#include "platform/linux/pc_colours.h"
#include "platform/linux/result.h"

struct screen;  // curses' SCREEN

namespace kova::linux_provider {

constexpr int needed_rows = 25;
constexpr int needed_columns = 80;

// Whether the terminal can be taken over, or why not (standard input or output not a terminal,
// a terminal type that curses does not know or that cannot move the cursor, fewer than 80
// columns or 25 rows), found without changing anything.
Result<void> check_terminal();

// True once after the process was stopped and continued (SIGCONT) while the terminal was taken
// over: the shell may have had the terminal meanwhile, so its keypad mode and screen are to be
// set again.
bool take_continued();
// Puts the terminal's mode and its keypad's application mode back as the terminal was taken
// over, after the shell or another program had it.
void take_terminal_modes_back();

class Terminal : public Console {
  public:
    Terminal() = default;
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Takes the terminal over: full screen, no echo, keys one at a time as the terminal sends
    // them, the keypad in application mode. A fatal signal gives it back before the process
    // ends. An error when curses cannot start (an unknown TERM) or the terminal proves smaller
    // than the screen.
    Result<void> open();
    // Gives the terminal back as it was, then writes the standard output held back. Does nothing
    // when it is not taken over.
    void close();

    // UTF-8 locale: the screen's characters as Unicode glyphs; otherwise as ASCII.
    bool utf8() const { return utf8_; }
    // None with NO_COLOR set or a terminal without colours.
    ColourDepth colours() const { return colours_; }

    // Read from the terminal's mode also when it is not taken over; set only while it is.
    bool break_checking() override;
    void set_break_checking(bool on) override;
    void leave() override;
    void enter() override;
    void write_stdout(std::string_view text) override;

  private:
    ::screen* screen_ = nullptr;  // curses' SCREEN while the terminal is taken over
    bool open_ = false;
    bool utf8_ = false;
    ColourDepth colours_ = ColourDepth::none;
    std::string held_output_;
};

}  // namespace kova::linux_provider
