#pragma once
// The BIOS video services and DOS console output over an 80 x 25 cell buffer with its cursor:
// the logic both providers share. A provider says only how the cells are shown (Display).

#include <array>
#include <cstdint>
#include <span>

#include "platform/video.h"

namespace kova {

// Where the screen is shown: the terminal, or nothing in the tests.
class Display {
  public:
    virtual ~Display() = default;
    // The console bell (07h through DOS console output).
    virtual void bell() = 0;
    // Called after every change of the cells or the cursor.
    virtual void changed() = 0;
};

class BiosVideo : public Video {
  public:
    struct Settings {
        bool monochrome = false;           // mode 7 instead of mode 3
        bool ega_present = true;           // an EGA or VGA answers function 12h
        uint8_t initial_attribute = 0x07;  // of every cell when the program starts
    };

    // Every cell blank with the initial attribute, the cursor at the top left with the scan lines
    // of the adapter; changes are shown on `display`, which must outlive the services.
    BiosVideo(Display& display, Settings settings);

    Mode get_mode() override;
    void set_cursor_type(uint8_t start_line, uint8_t end_line) override;
    void set_cursor_position(uint8_t page, uint8_t row, uint8_t column) override;
    Cursor get_cursor(uint8_t page) override;
    void scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                   uint8_t right) override;
    CharAttr read_char_attr(uint8_t page) override;
    void write_char_attr(uint8_t page, uint8_t character, uint8_t attribute,
                         uint16_t count) override;
    uint8_t ega_information(uint8_t bl) override;
    uint8_t font_rows_minus_one() override;
    std::span<uint8_t> text_buffer(uint16_t segment) override;
    void console_output(uint8_t character) override;

    // For the providers and the tests: the cells as they stand, and the cursor.
    std::span<const uint8_t, text_buffer_bytes> cells() const { return cells_; }
    uint8_t character_at(int row, int column) const;
    uint8_t attribute_at(int row, int column) const;
    Cursor cursor() const;
    bool cursor_hidden() const;  // bit 5 of the start scan line
    bool monochrome() const { return settings_.monochrome; }

  private:
    Display& display_;
    Settings settings_;
    std::array<uint8_t, text_buffer_bytes> cells_{};
    Cursor cursor_{};
};

}  // namespace kova
