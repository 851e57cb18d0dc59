#include "screen/screen.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "screen/screen_kit.h"

namespace kova {
namespace {

constexpr uint8_t mono_mode = 7;
constexpr uint8_t blank = 0x20;
constexpr uint8_t cursor_off_bit = 0x20;
constexpr uint8_t ega_query = 0x10;
constexpr uint8_t panel_attribute = 0x70;
// Frames and the text panel are laid out for 80 columns whatever the mode reports.
constexpr int fixed_row_cells = 80;

constexpr uint8_t box_top_left = 0xC9;
constexpr uint8_t box_horizontal = 0xCD;
constexpr uint8_t box_top_right = 0xBB;
constexpr uint8_t box_vertical = 0xBA;
constexpr uint8_t box_bottom_left = 0xC8;
constexpr uint8_t box_bottom_right = 0xBC;

uint16_t segment_for_mode(uint8_t mode) {
    return mode == mono_mode ? mono_segment : colour_segment;
}

uint8_t active_page(Screen& screen) {
    return screen.video.get_mode().page;
}

// The text screen buffer with its row length. Writes outside the buffer are dropped rather than
// overrunning it: callers are trusted to stay on the screen, but a slip must not corrupt memory.
class CellWriter {
  public:
    CellWriter(std::span<uint8_t> buffer, int row_cells) : buffer_(buffer), row_cells_(row_cells) {}

    void put(int row, int column, uint8_t character, uint8_t attribute) {
        if (uint8_t* cell = at(row, column)) {
            cell[0] = character;
            cell[1] = attribute;
        }
    }

    uint8_t* at(int row, int column) {
        if (row < 0 || column < 0 || column >= row_cells_) {
            return nullptr;
        }
        std::size_t offset = (static_cast<std::size_t>(row) * row_cells_ + column) * 2;
        return offset + 2 <= buffer_.size() ? buffer_.data() + offset : nullptr;
    }

  private:
    std::span<uint8_t> buffer_;
    int row_cells_;
};

CellWriter direct_cells(Screen& screen, int row_cells) {
    return CellWriter(screen.video.text_buffer(screen.video_segment.segment), row_cells);
}

void set_cursor_hidden(Screen& screen, bool hidden) {
    Video& video = screen.video;
    Video::Cursor cursor = video.get_cursor(active_page(screen));
    uint8_t start = hidden ? cursor.start_line | cursor_off_bit
                           : cursor.start_line & static_cast<uint8_t>(~cursor_off_bit);
    video.set_cursor_type(start, cursor.end_line);
}

// The text up to its first NUL, if it has one.
std::string_view up_to_nul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

}  // namespace

void init_video(Screen& screen) {
    Video& video = screen.video;
    screen.attr_normal = 0x07;
    screen.attr_alert = 0x70;
    screen.attr_reverse = 0x70;

    Video::Mode mode = video.get_mode();
    screen.screen_cols = mode.columns;
    screen.video_segment = {0, segment_for_mode(mode.mode)};
    screen.attr_initial = video.read_char_attr(mode.page).attribute;

    if (video.ega_information(ega_query) != ega_query) {
        screen.screen_rows = static_cast<int16_t>(video.font_rows_minus_one() + 1);
        if (mode.mode != mono_mode) {
            screen.attr_normal = 0x1F;
            screen.attr_alert = 0x4F;
        }
    } else {
        screen.screen_rows = 25;
    }
}

int cursor_visible(Screen& screen) {
    Video::Cursor cursor = screen.video.get_cursor(active_page(screen));
    return (cursor.start_line & cursor_off_bit) == 0 ? 1 : 0;
}

void cursor_show(Screen& screen) {
    set_cursor_hidden(screen, false);
}

void cursor_hide(Screen& screen) {
    set_cursor_hidden(screen, true);
}

void set_cursor(Screen& screen, int row, int column) {
    screen.video.set_cursor_position(active_page(screen), static_cast<uint8_t>(row),
                                     static_cast<uint8_t>(column));
}

void write_text(Screen& screen, std::string_view text, uint8_t attribute) {
    Video& video = screen.video;
    uint8_t page = active_page(screen);
    Video::Cursor cursor = video.get_cursor(page);
    uint8_t column = cursor.column;
    for (char character : up_to_nul(text)) {
        video.write_char_attr(page, static_cast<uint8_t>(character), attribute, 1);
        video.set_cursor_position(page, cursor.row, ++column);
    }
}

void write_char(Screen& screen, uint8_t character, uint8_t attribute) {
    if (character == 0) {
        return;
    }
    screen.video.write_char_attr(active_page(screen), character, attribute, 1);
}

void clear_window(Screen& screen, Rect window, uint8_t attribute) {
    screen.video.scroll_up(0, attribute, static_cast<uint8_t>(window.top),
                           static_cast<uint8_t>(window.left), static_cast<uint8_t>(window.bottom),
                           static_cast<uint8_t>(window.right));
}

void clear_screen(Screen& screen, uint8_t attribute) {
    clear_window(screen, {0, 0, screen.screen_rows - 1, screen.screen_cols - 1}, attribute);
}

void draw_box(Screen& screen, Rect box, uint8_t attribute) {
    // Copies, not a structured binding: clang 14 lets no lambda capture one.
    const int top = box.top;
    const int left = box.left;
    const int bottom = box.bottom;
    const int right = box.right;
    CellWriter cells = direct_cells(screen, fixed_row_cells);
    auto edge_row = [&](int row, uint8_t first, uint8_t last) {
        cells.put(row, left, first, attribute);
        for (int column = left + 1; column < right; ++column) {
            cells.put(row, column, box_horizontal, attribute);
        }
        cells.put(row, right, last, attribute);
    };
    edge_row(top, box_top_left, box_top_right);
    for (int row = top + 1; row < bottom; ++row) {
        cells.put(row, left, box_vertical, attribute);
        cells.put(row, right, box_vertical, attribute);
    }
    edge_row(bottom, box_bottom_left, box_bottom_right);
}

SavedWindow save_window(Screen& screen, Rect window) {
    const auto [top, left, bottom, right] = window;
    CellWriter cells = direct_cells(screen, screen.screen_cols);
    SavedWindow saved;
    saved.reserve(static_cast<std::size_t>(bottom - top + 1) * (right - left + 1) * 2);
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            const uint8_t* cell = cells.at(row, column);
            saved.push_back(cell ? cell[0] : blank);
            saved.push_back(cell ? cell[1] : screen.attr_initial);
        }
    }
    return saved;
}

void restore_window(Screen& screen, Rect window, SavedWindow saved) {
    const auto [top, left, bottom, right] = window;
    CellWriter cells = direct_cells(screen, screen.screen_cols);
    std::size_t next = 0;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right && next + 2 <= saved.size(); ++column) {
            cells.put(row, column, saved[next], saved[next + 1]);
            next += 2;
        }
    }
    // `saved` is released here.
}

void show_text_panel(Screen& screen, Rect panel, std::string_view text) {
    const auto [top, left, bottom, right] = panel;
    Video& video = screen.video;
    CellWriter cells(video.text_buffer(segment_for_mode(video.get_mode().mode)), fixed_row_cells);
    text = up_to_nul(text);
    std::size_t next = 0;
    for (int row = top; row <= bottom; ++row) {
        int column = left;
        while (column <= right && next < text.size()) {
            char character = text[next++];
            if (character == '\n') {
                break;
            }
            cells.put(row, column++, static_cast<uint8_t>(character), panel_attribute);
        }
        if (column > right) {
            // The line is cut at the right column: drop the rest of it with its line feed.
            std::size_t line_end = text.find('\n', next);
            next = line_end == std::string_view::npos ? text.size() : line_end + 1;
        }
        for (; column <= right; ++column) {
            cells.put(row, column, blank, panel_attribute);
        }
    }
}

void console_write(Screen& screen, std::string_view text) {
    Video& video = screen.video;
    for (char character : up_to_nul(text)) {
        if (character == '\n') {
            video.console_output('\r');
        }
        video.console_output(static_cast<uint8_t>(character));
    }
}

void beep(Screen& screen) {
    screen.video.console_output(0x07);
}

}  // namespace kova
