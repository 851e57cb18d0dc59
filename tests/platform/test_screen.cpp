#include "tests/platform/test_screen.h"

namespace kova::test {

std::string screen_text(const BiosVideo& video, int row, int column, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        text.push_back(static_cast<char>(video.character_at(row, column + i)));
    }
    return text;
}

std::vector<uint8_t> screen_cells(const BiosVideo& video, int top, int left, int bottom,
                                  int right) {
    std::vector<uint8_t> cells;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            cells.push_back(video.character_at(row, column));
            cells.push_back(video.attribute_at(row, column));
        }
    }
    return cells;
}

std::vector<uint8_t> screen_cells_of(const std::vector<uint8_t>& snapshot, int top, int left,
                                     int bottom, int right) {
    std::vector<uint8_t> cells;
    for (int row = top; row <= bottom; ++row) {
        std::size_t at = (static_cast<std::size_t>(row) * text_cols + left) * 2;
        cells.insert(cells.end(), snapshot.begin() + at,
                     snapshot.begin() + at + (right - left + 1) * 2);
    }
    return cells;
}

bool screen_filled(const BiosVideo& video, int top, int left, int bottom, int right,
                   uint8_t character, uint8_t attribute) {
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            if (video.character_at(row, column) != character ||
                video.attribute_at(row, column) != attribute) {
                return false;
            }
        }
    }
    return true;
}

void fill_screen_pattern(BiosVideo& video) {
    std::span<uint8_t> cells =
        video.text_buffer(video.monochrome() ? mono_segment : colour_segment);
    for (std::size_t cell = 0; cell * 2 < cells.size(); ++cell) {
        cells[cell * 2] = static_cast<uint8_t>('!' + cell % 90);
        cells[cell * 2 + 1] = static_cast<uint8_t>(cell / 7 % 256);
    }
}

}  // namespace kova::test
