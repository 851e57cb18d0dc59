#pragma once
// The PC BIOS video service (INT 10h), the text screen buffer and DOS console output (INT 21h
// function 06h), as the screen layer uses them. BiosVideo (bios_video.h) implements all of it over
// an 80 x 25 cell buffer; the providers only say where the cells are shown.

#include <cstdint>
#include <span>

namespace kova {

constexpr int text_rows = 25;
constexpr int text_cols = 80;
// The text screen buffer: character then attribute for every cell, row after row.
constexpr int text_buffer_bytes = text_rows * text_cols * 2;
constexpr uint16_t mono_segment = 0xB000;
constexpr uint16_t colour_segment = 0xB800;

class Video {
  public:
    virtual ~Video() = default;

    // Function 0Fh: AL = mode (7 = monochrome text), AH = columns, BH = active page.
    struct Mode {
        uint8_t mode;
        uint8_t columns;
        uint8_t page;
    };
    virtual Mode get_mode() = 0;

    // Function 01h: CH = start scan line (bit 5 set hides the cursor), CL = end scan line.
    virtual void set_cursor_type(uint8_t start_line, uint8_t end_line) = 0;
    // Function 02h: moves the cursor of `page`.
    virtual void set_cursor_position(uint8_t page, uint8_t row, uint8_t column) = 0;

    // Function 03h: CH, CL = scan lines; DH, DL = row and column.
    struct Cursor {
        uint8_t start_line;
        uint8_t end_line;
        uint8_t row;
        uint8_t column;
    };
    virtual Cursor get_cursor(uint8_t page) = 0;

    // Function 06h with AL = 0: every cell of the rectangle becomes a blank with `attribute`.
    virtual void scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                           uint8_t bottom, uint8_t right) = 0;

    // Function 08h: AL = character, AH = attribute of the cell under the cursor.
    struct CharAttr {
        uint8_t character;
        uint8_t attribute;
    };
    virtual CharAttr read_char_attr(uint8_t page) = 0;

    // Function 09h: writes `count` cells from the cursor with exactly this character (control
    // characters as glyphs) and attribute; the cursor does not move.
    virtual void write_char_attr(uint8_t page, uint8_t character, uint8_t attribute,
                                 uint16_t count) = 0;

    // Function 12h with BL = 10h: BL as returned (unchanged, 10h, when no EGA or VGA is present).
    virtual uint8_t ega_information(uint8_t bl) = 0;
    // Function 11h, subfunction 30h, BH = 0: DL = number of text rows minus 1.
    virtual uint8_t font_rows_minus_one() = 0;

    // The text screen buffer at `segment` (B000h or B800h, offset 0). An empty span when the
    // segment is not the one the current mode displays.
    virtual std::span<uint8_t> text_buffer(uint16_t segment) = 0;

    // INT 21h function 06h: one character to the console at the cursor with teletype handling
    // (CR to column 0, LF one row down, scrolling at the bottom, 07h sounds the bell); the cursor
    // advances and the cells keep the attribute they had.
    virtual void console_output(uint8_t character) = 0;
};

}  // namespace kova
