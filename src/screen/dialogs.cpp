#include "screen/dialogs.h"

#include <utility>

#include "screen/keyboard_input.h"
#include "screen/rectangles.h"
#include "screen/screen.h"
#include "screen/screen_kit.h"

namespace kova {
namespace {

// The dialog window: 13 rows of 62 cells.
constexpr Rect dialog_window{10, 8, 22, 69};

constexpr uint8_t end_of_block = 0xFF;

void draw_dialog_window(Screen& screen) {
    clear_window(screen, dialog_window, screen.attr_alert);
    draw_box(screen, dialog_window, screen.attr_alert);
}

}  // namespace

void show_block(Screen& screen, MessageBlock block, uint8_t attribute) {
    for (const MessageLine& line : block) {
        if (line.row == end_of_block) {
            return;
        }
        set_cursor(screen, line.row, line.column);
        write_text(screen, line.text, attribute);
    }
}

int wait_enter_or_esc(Screen& screen) {
    for (;;) {
        uint8_t character = key_char(read_key(screen));
        if (character == key_esc || character == key_enter) {
            return character;
        }
        beep(screen);
    }
}

int message_dialog(Screen& screen, MessageBlock block) {
    bool was_visible = cursor_visible(screen) != 0;
    if (was_visible) {
        cursor_hide(screen);
    }
    show_block(screen, msg_status_blank, screen.attr_normal);
    SavedWindow saved = save_window(screen, dialog_window);
    draw_dialog_window(screen);
    show_block(screen, block, screen.attr_alert);
    show_block(screen, msg_keys_enter_esc, screen.attr_alert);
    int result = wait_enter_or_esc(screen);
    restore_window(screen, dialog_window, std::move(saved));
    if (was_visible) {
        cursor_show(screen);
    }
    return result;
}

void esc_only_dialog(Screen& screen, MessageBlock block) {
    cursor_hide(screen);
    draw_dialog_window(screen);
    show_block(screen, block, screen.attr_alert);
    show_block(screen, msg_keys_exit, screen.attr_alert);
    while (key_char(read_key(screen)) != key_esc) {
        beep(screen);
    }
    cursor_show(screen);
}

}  // namespace kova
