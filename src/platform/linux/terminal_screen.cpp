#include "platform/linux/terminal_screen.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/code_page_437.h"
#include "platform/linux/ascii_glyphs.h"
#include "platform/linux/terminal.h"

namespace kova::linux_provider {
namespace {

constexpr auto update_interval = std::chrono::milliseconds(20);

attr_t curses_attributes(const CellStyle& style) {
    attr_t attributes = A_NORMAL;
    if (style.bold) {
        attributes |= A_BOLD;
    }
    if (style.reverse) {
        attributes |= A_REVERSE;
    }
    if (style.underline) {
        attributes |= A_UNDERLINE;
    }
    if (style.blink) {
        attributes |= A_BLINK;
    }
    return attributes;
}

// Curses learns of a new size in its key reading; during a transfer no key is read, so the size
// is asked of the terminal here.
void follow_terminal_size() {
    struct winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row != 0 &&
        (size.ws_row != LINES || size.ws_col != COLS)) {
        resizeterm(size.ws_row, size.ws_col);
    }
}

}  // namespace

TerminalScreen::TerminalScreen(bool utf8, ColourDepth colours) : utf8_(utf8), colours_(colours) {}

void TerminalScreen::bell() {
    beep();
}

void TerminalScreen::changed() {
    if (std::chrono::steady_clock::now() - last_update_ >= update_interval) {
        bring_up_to_date();
    }
}

void TerminalScreen::bring_up_to_date() {
    last_update_ = std::chrono::steady_clock::now();
    if (take_continued()) {
        // Back from a stop: the shell may have had the terminal, its mode, keypad and screen.
        take_terminal_modes_back();
        clearok(curscr, TRUE);
        shown_valid_ = false;
        cursor_visibility_ = -1;
    }
    if (video_ == nullptr || !large_enough()) {
        return;
    }
    std::span<const uint8_t, text_buffer_bytes> cells = video_->cells();
    for (int row = 0; row < text_rows; ++row) {
        for (int column = 0; column < text_cols; ++column) {
            std::size_t at = (row * text_cols + column) * 2;
            if (shown_valid_ && shown_[at] == cells[at] && shown_[at + 1] == cells[at + 1]) {
                continue;
            }
            draw_cell(row, column, cells[at], cells[at + 1]);
            shown_[at] = cells[at];
            shown_[at + 1] = cells[at + 1];
        }
    }
    shown_valid_ = true;
    Video::Cursor cursor = video_->cursor();
    move(std::min<int>(cursor.row, text_rows - 1), std::min<int>(cursor.column, text_cols - 1));
    int visibility = video_->cursor_hidden() ? 0 : 1;
    if (visibility != cursor_visibility_) {
        curs_set(visibility);
        cursor_visibility_ = visibility;
    }
    refresh();
}

bool TerminalScreen::large_enough() {
    follow_terminal_size();
    if (LINES >= needed_rows && COLS >= needed_columns) {
        if (too_small_) {
            too_small_ = false;
            erase();
            shown_valid_ = false;
        }
        return true;
    }
    if (!too_small_) {
        too_small_ = true;
        cursor_visibility_ = -1;
    }
    erase();
    attrset(A_NORMAL);
    std::string size = std::to_string(COLS) + " x " + std::to_string(LINES);
    mvaddnstr(0, 0, "KOVA needs a terminal of 80 x 25.", COLS);
    mvaddnstr(1, 0, ("This one is " + size + ": please make it larger.").c_str(), COLS);
    curs_set(0);
    refresh();
    return false;
}

void TerminalScreen::draw_cell(int row, int column, uint8_t character, uint8_t attribute) {
    CellStyle style = style_for(attribute, colours_);
    attr_t attributes = curses_attributes(style);
    short pair =
        colours_ == ColourDepth::none ? 0 : colour_pair(style.foreground, style.background);
    if (style.invisible) {
        character = ' ';
    }
    if (utf8_) {
        char32_t code = cp437_to_unicode(character);
        wchar_t text[2] = {code == 0 ? L' ' : static_cast<wchar_t>(code), L'\0'};
        cchar_t cell;
        setcchar(&cell, text, attributes, pair, nullptr);
        mvadd_wch(row, column, &cell);
        return;
    }
    AsciiGlyph glyph = ascii_glyph(character);
    chtype shown = glyph.line_drawing
                       ? NCURSES_ACS(glyph.character)
                       : static_cast<chtype>(static_cast<unsigned char>(glyph.character));
    mvaddch(row, column, shown | attributes | COLOR_PAIR(pair));
}

short TerminalScreen::colour_pair(int foreground, int background) {
    if (foreground < 0 && background < 0) {
        return 0;  // the terminal's own colours
    }
    auto key = std::make_pair(foreground, background);
    auto found = pairs_.find(key);
    if (found != pairs_.end()) {
        return found->second;
    }
    short pair = static_cast<short>(pairs_.size() + 1);
    if (pair >= COLOR_PAIRS ||
        init_pair(pair, static_cast<short>(foreground), static_cast<short>(background)) == ERR) {
        return 0;  // out of pairs: the terminal's own colours rather than a wrong pair
    }
    pairs_[key] = pair;
    return pair;
}

}  // namespace kova::linux_provider
