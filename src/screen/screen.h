#pragma once
// The text screen layer: cursor, text, blank rectangles, frames, saved rectangles, the text
// panel, console output and the bell. Coordinates are 0-based, row first; rectangles include
// both corners.

#include <cstdint>
#include <string_view>
#include <vector>

namespace kova {

struct Kova;

using SavedWindow = std::vector<uint8_t>;  // character then attribute of every cell, row by row

void init_video(Kova& kova);
int cursor_visible(Kova& kova);
void cursor_show(Kova& kova);
void cursor_hide(Kova& kova);
void set_cursor(Kova& kova, int row, int column);
void write_text(Kova& kova, std::string_view text, uint8_t attribute);
void write_char(Kova& kova, uint8_t character, uint8_t attribute);
void clear_window(Kova& kova, int top, int left, int bottom, int right, uint8_t attribute);
void draw_box(Kova& kova, int top, int left, int bottom, int right, uint8_t attribute);
SavedWindow save_window(Kova& kova, int top, int left, int bottom, int right);
void restore_window(Kova& kova, int top, int left, int bottom, int right, SavedWindow saved);
void show_text_panel(Kova& kova, int top, int left, int bottom, int right, std::string_view text);
void console_write(Kova& kova, std::string_view text);
void beep(Kova& kova);

}  // namespace kova
