#include "platform/bios_video.h"

#include <algorithm>

namespace kova {
namespace {

constexpr uint8_t blank = 0x20;
constexpr uint8_t cursor_off_bit = 0x20;

std::size_t cell_offset(int row, int column) {
    return (row * text_cols + column) * 2;
}

}  // namespace

BiosVideo::BiosVideo(Display& display, Settings settings) : display_(display), settings_(settings) {
    for (std::size_t i = 0; i < cells_.size(); i += 2) {
        cells_[i] = blank;
        cells_[i + 1] = settings_.initial_attribute;
    }
    // The scan lines of the usual underline cursor of each adapter.
    cursor_ = settings_.monochrome ? Cursor{11, 12, 0, 0} : Cursor{6, 7, 0, 0};
}

Video::Mode BiosVideo::get_mode() {
    return {static_cast<uint8_t>(settings_.monochrome ? 7 : 3), text_cols, 0};
}

void BiosVideo::set_cursor_type(uint8_t start_line, uint8_t end_line) {
    cursor_.start_line = start_line;
    cursor_.end_line = end_line;
    display_.changed();
}

void BiosVideo::set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
    if (page != 0) {
        return;  // only page 0 is ever shown
    }
    cursor_.row = row;
    cursor_.column = column;
    display_.changed();
}

Video::Cursor BiosVideo::get_cursor(uint8_t page) {
    return page == 0 ? cursor_ : Cursor{};
}

void BiosVideo::scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                          uint8_t bottom, uint8_t right) {
    int last_row = std::min<int>(bottom, text_rows - 1);
    int last_column = std::min<int>(right, text_cols - 1);
    if (top > last_row || left > last_column) {
        return;
    }
    int height = last_row - top + 1;
    int shift = (lines == 0 || lines >= height) ? height : lines;
    for (int row = top; row <= last_row; ++row) {
        int source = row + shift;
        for (int column = left; column <= last_column; ++column) {
            std::size_t to = cell_offset(row, column);
            if (source <= last_row) {
                std::size_t from = cell_offset(source, column);
                cells_[to] = cells_[from];
                cells_[to + 1] = cells_[from + 1];
            } else {
                cells_[to] = blank;
                cells_[to + 1] = attribute;
            }
        }
    }
    display_.changed();
}

Video::CharAttr BiosVideo::read_char_attr(uint8_t page) {
    if (page != 0 || cursor_.row >= text_rows || cursor_.column >= text_cols) {
        return {blank, settings_.initial_attribute};
    }
    std::size_t at = cell_offset(cursor_.row, cursor_.column);
    return {cells_[at], cells_[at + 1]};
}

void BiosVideo::write_char_attr(uint8_t page, uint8_t character, uint8_t attribute,
                                uint16_t count) {
    if (page != 0 || cursor_.row >= text_rows || cursor_.column >= text_cols) {
        return;
    }
    std::size_t at = cell_offset(cursor_.row, cursor_.column);
    for (uint16_t i = 0; i < count && at < cells_.size(); ++i, at += 2) {
        cells_[at] = character;
        cells_[at + 1] = attribute;
    }
    display_.changed();
}

uint8_t BiosVideo::ega_information(uint8_t bl) {
    // An EGA or VGA answers with its memory size in BL (03h: 256 Kbyte).
    return settings_.ega_present ? 0x03 : bl;
}

uint8_t BiosVideo::font_rows_minus_one() {
    return text_rows - 1;
}

std::span<uint8_t> BiosVideo::text_buffer(uint16_t segment) {
    if (segment != (settings_.monochrome ? mono_segment : colour_segment)) {
        return {};
    }
    return cells_;
}

void BiosVideo::console_output(uint8_t character) {
    switch (character) {
        case 0x07:
            display_.bell();
            return;
        case 0x08:
            if (cursor_.column > 0) {
                --cursor_.column;
            }
            break;
        case 0x0D:
            cursor_.column = 0;
            break;
        case 0x0A:
            ++cursor_.row;
            break;
        default:
            if (cursor_.row < text_rows && cursor_.column < text_cols) {
                cells_[cell_offset(cursor_.row, cursor_.column)] = character;
            }
            if (++cursor_.column >= text_cols) {
                cursor_.column = 0;
                ++cursor_.row;
            }
            break;
    }
    if (cursor_.row >= text_rows) {
        // The teletype scrolls the whole screen, the new row taking the attribute under the cursor.
        cursor_.row = text_rows - 1;
        uint8_t attribute = cells_[cell_offset(cursor_.row, cursor_.column) + 1];
        scroll_up(1, attribute, 0, 0, text_rows - 1, text_cols - 1);
    }
    display_.changed();
}

uint8_t BiosVideo::character_at(int row, int column) const {
    return cells_[cell_offset(row, column)];
}

uint8_t BiosVideo::attribute_at(int row, int column) const {
    return cells_[cell_offset(row, column) + 1];
}

Video::Cursor BiosVideo::cursor() const {
    return cursor_;
}

bool BiosVideo::cursor_hidden() const {
    return (cursor_.start_line & cursor_off_bit) != 0;
}

}  // namespace kova
