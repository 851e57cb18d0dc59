#include "ui/set_screen.h"

#include <algorithm>
#include <string>

#include "format/media.h"
#include "run/archive_state.h"
#include "run/frame_state.h"
#include "run/kova.h"
#include "run/ui_state.h"
#include "screen/dialogs.h"
#include "screen/keyboard_input.h"
#include "screen/rectangles.h"
#include "screen/screen.h"
#include "screen/screen_kit.h"
#include "screen/text_line.h"
#include "services/set_discovery.h"

namespace kova {
namespace {

constexpr uint8_t scan_up = 0x48;
constexpr uint8_t scan_down = 0x50;
constexpr uint8_t scan_f9 = 0x43;

constexpr std::string_view all_item = " All diskettes in the set        ";
constexpr std::string_view selected_item = " Selected diskettes from the set ";
constexpr int all_row = 14;
constexpr int selected_row = 15;
constexpr int item_column = 22;
// The box around the choice of all or selected diskettes.
constexpr Rect menu_box{9, 8, 17, 69};

// The set name is shown from column 61 inside its field, which ends at column 69.
constexpr std::size_t set_name_cells = 9;

// Waits for Enter (0) or a cancel (1: Esc, Ctrl-C, or a break noted after any key); every other
// key goes to `act`.
template <typename Act>
int wait_for_enter(Kova& kova, Act act) {
    for (;;) {
        KeyCode key = read_key(kova.screen);
        if (abort_requested || is_cancel_key(key)) {
            return 1;
        }
        if (key_char(key) == key_enter) {
            return 0;
        }
        act(key);
    }
}

void draw_item(Kova& kova, int row, std::string_view text, bool chosen) {
    Screen& screen = kova.screen;
    set_cursor(screen, row, item_column);
    write_text(screen, text, chosen ? screen.attr_reverse : screen.attr_normal);
}

// Media types past the name table count, and show, as "Unknown".
unsigned media_row(unsigned media_type) {
    return media_type <= highest_media_type ? media_type : 0;
}

// COMSPEC names the command interpreter; where it is not set, the user's SHELL, else /bin/sh.
std::string command_interpreter(Kova& kova) {
    for (const char* name : {"COMSPEC", "SHELL"}) {
        std::optional<std::string> value = kova.platform.dos.environment(name);
        if (value && !value->empty()) {
            return *value;
        }
    }
    return "/bin/sh";
}

}  // namespace

int show_set_screen(Kova& kova) {
    UiState& ui = kova.ui;
    Screen& screen = kova.screen;
    show_block(screen, msg_set_labels, screen.attr_normal);
    show_block(screen, msg_set_fields, screen.attr_reverse);
    set_cursor(screen, 4, 61);
    write_text(screen, std::string_view(kova.archive.set_name).substr(0, set_name_cells),
               screen.attr_reverse);
    set_cursor(screen, 7, 9);
    write_text(screen, kova.archive.data_header.description(), screen.attr_reverse);
    draw_box(screen, menu_box, screen.attr_reverse);
    show_block(screen, msg_transfer_menu, screen.attr_normal);
    set_cursor(screen, 12, 13);
    ui.announced_disk_count = kova.archive.data_header.disk_count();
    console_write(screen,
                  format_text_line(screen, "The total number of diskettes in this set is:  %d.",
                                   ui.announced_disk_count));
    draw_item(kova, all_row, all_item, true);

    const int answer = wait_for_enter(kova, [&](KeyCode key) {
        if (is_extended_key(key) && (key_scan(key) == scan_up || key_scan(key) == scan_down)) {
            // Two items: either key chooses the other one.
            bool all = ui.transfer_all == flag_on;
            draw_item(kova, all_row, all_item, !all);
            draw_item(kova, selected_row, selected_item, all);
            ui.transfer_all = all ? flag_off : flag_on;
        } else {
            beep(screen);
        }
    });
    if (answer != 0) {
        return 1;
    }
    clear_window(screen, menu_box, screen.attr_normal);
    return show_media_summary(kova);
}

int show_media_summary(Kova& kova) {
    UiState& ui = kova.ui;
    Screen& screen = kova.screen;
    if (ui.transfer_all != flag_on) {
        return 0;
    }
    auto& counts = ui.needed_counts;
    unsigned number = 1;
    // The count is read afresh for every pass: each header read replaces data_header.
    for (; number <= kova.archive.data_header.disk_count(); ++number) {
        if (peek_header(kova, number) == 0) {
            ++counts[media_row(kova.archive.data_header.media_type())];
        }
    }
    if (number == 1) {
        return 0;
    }
    show_block(screen, msg_status_blank, screen.attr_normal);
    clear_window(screen, summary_box, screen.attr_normal);
    draw_box(screen, summary_box, screen.attr_reverse);
    show_block(screen, msg_media_needed, screen.attr_normal);
    show_block(screen, msg_keys_shell, screen.attr_normal);

    // Every data diskette gets a label diskette when the label images are offered as well.
    const bool doubled = kova.frame.labels_too != flag_off && kova.frame.labels_only == flag_off;
    int row = 14;
    for (unsigned type = 0; type <= highest_media_type; ++type) {
        if (counts[type] == 0) {
            continue;
        }
        set_cursor(screen, row++, 25);
        unsigned needed = doubled ? 2u * counts[type] : counts[type];
        console_write(screen, format_text_line(screen, "%3u - %s", needed,
                                               std::string(media_name(type)).c_str()));
    }
    if (row == 14) {
        set_cursor(screen, 14, 25);
        console_write(screen, "* No diskette found in specified range *");
    }

    const int answer = wait_for_enter(kova, [&](KeyCode key) {
        // The cursor-block keys (E0h) are no function keys.
        if (key_char(key) == 0x00 && key_scan(key) == scan_f9) {
            run_dos_shell(kova);
        } else {
            beep(screen);
        }
    });
    if (answer != 0) {
        return 1;
    }
    clear_window(screen, summary_box, screen.attr_normal);
    return 0;
}

void run_dos_shell(Kova& kova) {
    Screen& screen = kova.screen;
    SavedWindow saved = save_window(screen, full_screen);
    screen.text_line = command_interpreter(kova);
    clear_window(screen, full_screen, screen.attr_initial);
    set_cursor(screen, 0, 0);
    write_text(screen, "Type EXIT to return to KOVA", screen.attr_normal);
    cursor_show(screen);
    // Neither the interpreter's result nor a failure to start it is reported.
    kova.platform.dos.execute(screen.text_line, {"COMMAND"});
    clear_screen(screen, screen.attr_initial);
    restore_window(screen, full_screen, std::move(saved));
    cursor_hide(screen);
}

}  // namespace kova
