#include "screen/dialogs.h"

#include <utility>

#include "run/kova.h"
#include "screen/keyboard_input.h"
#include "screen/rectangles.h"
#include "screen/screen.h"

namespace kova {
namespace {

// The dialog window: 13 rows of 62 cells.
constexpr Rect dialog_window{10, 8, 22, 69};

constexpr uint8_t end_of_block = 0xFF;

void draw_dialog_window(Kova& kova) {
    clear_window(kova, dialog_window, kova.ui.attr_alert);
    draw_box(kova, dialog_window, kova.ui.attr_alert);
}

}  // namespace

void show_block(Kova& kova, MessageBlock block, uint8_t attribute) {
    for (const MessageLine& line : block) {
        if (line.row == end_of_block) {
            return;
        }
        set_cursor(kova, line.row, line.column);
        write_text(kova, line.text, attribute);
    }
}

int wait_enter_or_esc(Kova& kova) {
    for (;;) {
        uint8_t character = key_char(read_key(kova));
        if (character == key_esc || character == key_enter) {
            return character;
        }
        beep(kova);
    }
}

int message_dialog(Kova& kova, MessageBlock block) {
    bool was_visible = cursor_visible(kova) != 0;
    if (was_visible) {
        cursor_hide(kova);
    }
    show_block(kova, msg_status_blank, kova.ui.attr_normal);
    SavedWindow saved = save_window(kova, dialog_window);
    draw_dialog_window(kova);
    show_block(kova, block, kova.ui.attr_alert);
    show_block(kova, msg_keys_enter_esc, kova.ui.attr_alert);
    int result = wait_enter_or_esc(kova);
    restore_window(kova, dialog_window, std::move(saved));
    if (was_visible) {
        cursor_show(kova);
    }
    return result;
}

void esc_only_dialog(Kova& kova, MessageBlock block) {
    cursor_hide(kova);
    draw_dialog_window(kova);
    show_block(kova, block, kova.ui.attr_alert);
    show_block(kova, msg_keys_exit, kova.ui.attr_alert);
    while (key_char(read_key(kova)) != key_esc) {
        beep(kova);
    }
    cursor_show(kova);
}

}  // namespace kova
