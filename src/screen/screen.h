#pragma once
// The text screen layer: cursor, text, blank rectangles, frames, saved rectangles, the text
// panel, console output and the bell. Coordinates are 0-based, row first; rectangles include
// both corners.

#include <cstdint>
#include <string_view>
#include <vector>

#include "screen/rectangles.h"

namespace kova {

struct Screen;

using SavedWindow = std::vector<uint8_t>;  // character then attribute of every cell, row by row

// Reads the video mode and sets up the screen state: rows, columns, text buffer segment, the
// initial attribute, and the attributes of colour or monochrome.
void init_video(Screen& screen);
// 1 when the cursor shows, 0 when it is hidden.
int cursor_visible(Screen& screen);
// Shows the cursor with the scan lines it has.
void cursor_show(Screen& screen);
// Hides the cursor, keeping its scan lines.
void cursor_hide(Screen& screen);
// Moves the cursor of the active page.
void set_cursor(Screen& screen, int row, int column);
// Writes `text` up to its first NUL from the cursor with `attribute`, moving the cursor along.
void write_text(Screen& screen, std::string_view text, uint8_t attribute);
// Writes one character at the cursor with `attribute`; the cursor stays. NUL writes nothing.
void write_char(Screen& screen, uint8_t character, uint8_t attribute);
// Blanks every cell of `window` with `attribute`.
void clear_window(Screen& screen, Rect window, uint8_t attribute);
// Blanks every cell of the screen as the mode reports it with `attribute`.
void clear_screen(Screen& screen, uint8_t attribute);
// Draws a double-line frame on the edge of `box` with `attribute`; the inside is left alone.
void draw_box(Screen& screen, Rect box, uint8_t attribute);
// The cells of `window`, for restore_window; cells off the screen are kept as blanks.
SavedWindow save_window(Screen& screen, Rect window);
// Puts back the cells that save_window kept of `window`, and releases them.
void restore_window(Screen& screen, Rect window, SavedWindow saved);
// Shows `text` (up to its first NUL) line by line in `panel`, black on grey: lines cut at the
// right edge, the rest of each row and the rows below the text blank.
void show_text_panel(Screen& screen, Rect panel, std::string_view text);
// Writes `text` up to its first NUL through DOS console output, LF as CR LF.
void console_write(Screen& screen, std::string_view text);
// Sounds the bell through DOS console output.
void beep(Screen& screen);

}  // namespace kova
