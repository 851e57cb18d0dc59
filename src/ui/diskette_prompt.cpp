#include "ui/diskette_prompt.h"

#include <string>

#include "archive/archive_file.h"
#include "diskette/drive_access.h"
#include "diskette/identify.h"
#include "diskette/media.h"
#include "diskette/transfer.h"
#include "run/archive_state.h"
#include "run/diskette_state.h"
#include "run/ending_note.h"
#include "run/frame_state.h"
#include "run/kova.h"
#include "run/ui_state.h"
#include "screen/dialogs.h"
#include "screen/keyboard_input.h"
#include "screen/rectangles.h"
#include "screen/screen.h"
#include "screen/screen_kit.h"
#include "screen/text_line.h"
#include "ui/drive_rules.h"
#include "ui/label_printing.h"

namespace kova {
namespace {

constexpr uint8_t scan_f5 = 0x3F;
constexpr uint8_t scan_pgup = 0x49;
constexpr uint8_t scan_pgdn = 0x51;

// Where the prompts show the label and the heading above it.
constexpr Rect label_area{3, 3, 15, 77};

// Draws the label text in the layout of the data image's media type and leaves the cursor at
// the heading's place: 3.5-inch labels get eleven rows, 5.25-inch labels eight.
void draw_label(Kova& kova, const std::string& label_text) {
    Screen& screen = kova.screen;
    const unsigned media_type = kova.archive.data_header.media_type();
    const bool three_and_a_half = media_type == 3 || media_type == 4;
    const int top = three_and_a_half ? 4 : 5;
    const int bottom = three_and_a_half ? 14 : 12;
    clear_window(screen, {top, 8, bottom, 69}, screen.attr_reverse);
    show_text_panel(screen, {top, 9, bottom, 69}, label_text);
    set_cursor(screen, top - 1, 8);
}

// The drive box with its first line; the second line is left to the caller.
void draw_drive_box(Kova& kova, const std::string& first_line) {
    Screen& screen = kova.screen;
    clear_window(screen, drive_box, screen.attr_normal);
    draw_box(screen, drive_box, screen.attr_reverse);
    set_cursor(screen, 18, 24);
    console_write(screen, first_line);
    set_cursor(screen, 19, 24);
}

// Keys typed before the prompt appeared must not answer it.
void discard_typed_ahead(Kova& kova) {
    while (key_waiting(kova.screen) != 0) {
        read_key(kova.screen);
    }
}

// The end of a prompt that was answered: the drive box is emptied for the transfer.
int end_prompt(Kova& kova) {
    Screen& screen = kova.screen;
    clear_window(screen, drive_box.inside(), screen.attr_normal);
    show_block(screen, msg_status_blank, screen.attr_normal);
    return 0;
}

std::string media_text(Kova& kova) {
    return std::string(media_name(kova.archive.data_header.media_type()));
}

}  // namespace

int prompt_for_diskette(Kova& kova, uint16_t& number) {
    FrameState& frame = kova.frame;
    UiState& ui = kova.ui;
    Screen& screen = kova.screen;
    const ArchiveHeader& header = kova.archive.data_header;
    const unsigned media_type = header.media_type();
    const unsigned type_a = cmos_drive_type(kova, 'A');
    const unsigned type_b = cmos_drive_type(kova, 'B');

    clear_window(screen, label_area, screen.attr_normal);
    draw_label(kova, header.label_text());
    const char chosen = automatic_drive(type_a, type_b, media_type);
    if (chosen == 0) {
        // The alert does not say which drive type would do.
        note_ending(frame.ending,
                    {EndingCause::no_compatible_drive, "", 0, static_cast<uint16_t>(media_type)});
        esc_only_dialog(screen, msg_no_compatible_drive);
        return 1;
    }
    frame.target_drive_letter = chosen;
    console_write(
        screen, format_text_line(
                    screen, "The label on diskette #%d should appear exactly as follows:", number));
    const bool paging = ui.transfer_all == flag_off && frame.single_file_mode == flag_off;
    show_block(screen, paging ? msg_status_print_page : msg_status_print, screen.attr_normal);
    draw_drive_box(kova, format_text_line(screen, "To create diskette #%d, insert a", number));
    const std::string& second_line =
        format_text_line(screen, "%s diskette in drive [X].", media_text(kova).c_str());
    console_write(screen, second_line);
    // The letter goes on the X of "[X]".
    const int letter_column = 21 + static_cast<int>(second_line.size());
    discard_typed_ahead(kova);

    auto show_letter = [&] {
        set_cursor(screen, 19, letter_column);
        write_char(screen, static_cast<uint8_t>(frame.target_drive_letter), screen.attr_reverse);
        kova.diskette.target_drive_index = static_cast<uint8_t>(frame.target_drive_letter - 'A');
    };
    auto fit_of = [&](char letter) {
        return drive_fit(letter == 'A' ? type_a : type_b, media_type);
    };
    auto warning_accepted_by_user = [&] {
        return message_dialog(screen, msg_low_density_warning) == dialog_enter;
    };

    if (frame.single_file_mode != flag_off) {
        show_letter();
        return end_prompt(kova);
    }
    cursor_show(screen);
    bool warning_accepted = false;
    for (;;) {
        show_letter();
        KeyCode key = read_key(screen);
        if (abort_requested) {
            return 1;
        }
        const uint8_t c = key_char(key);
        if (is_cancel_key(key)) {
            return 1;
        }
        if (c == 'A' || c == 'a' || c == 'B' || c == 'b') {
            const char letter = (c == 'A' || c == 'a') ? 'A' : 'B';
            const DriveFit fit = fit_of(letter);
            if (!fit.takes) {
                beep(screen);
            } else {
                if (fit.needs_warning) {
                    if (!warning_accepted_by_user()) {
                        return 1;
                    }
                    warning_accepted = true;
                }
                frame.target_drive_letter = letter;
            }
            if (warning_accepted) {
                // The warning blanked the status line.
                cursor_hide(screen);
                show_block(screen,
                           ui.transfer_all != flag_off ? msg_status_print : msg_status_print_page,
                           screen.attr_normal);
                cursor_show(screen);
            }
        } else if (c == key_enter) {
            if (!warning_accepted && fit_of(frame.target_drive_letter).needs_warning &&
                !warning_accepted_by_user()) {
                return 1;
            }
            break;
        } else if (is_extended_key(key) && key_scan(key) == scan_f5) {
            print_label(kova, header.label_text());
        } else if (is_extended_key(key) &&
                   (key_scan(key) == scan_pgup || key_scan(key) == scan_pgdn)) {
            if (ui.transfer_all != flag_off) {
                beep(screen);
                continue;
            }
            // The caller adds one: PgUp shows the diskette before, PgDn the one after, and
            // both wrap around the set.
            const uint16_t count = header.disk_count();
            if (key_scan(key) == scan_pgup) {
                number = number == 1 ? count - 1 : number - 2;
            } else if (number == count) {
                number = 0;
            }
            return 2;
        } else {
            beep(screen);
        }
    }
    cursor_hide(screen);
    return end_prompt(kova);
}

int prompt_for_label_disk(Kova& kova) {
    Screen& screen = kova.screen;
    const ArchiveHeader& label = kova.archive.label_header;
    clear_window(screen, label_area, screen.attr_normal);
    draw_label(kova, label.label_text());
    console_write(
        screen,
        format_text_line(screen, "The label on LASER LABEL DISKETTE #%d should appear as follows:",
                         label.disk_number()));
    show_block(screen, msg_status_print, screen.attr_normal);
    draw_drive_box(
        kova, format_text_line(screen, "To create LASER disk #%d, insert a", label.disk_number()));
    // The label diskette goes into the drive chosen for its data diskette.
    console_write(screen,
                  format_text_line(screen, "%s diskette in drive %c.", media_text(kova).c_str(),
                                   kova.frame.target_drive_letter));
    discard_typed_ahead(kova);
    for (;;) {
        KeyCode key = read_key(screen);
        if (abort_requested || is_cancel_key(key)) {
            return 1;
        }
        if (key_char(key) == key_enter) {
            return end_prompt(kova);
        }
        if (key_char(key) == 0x00 && key_scan(key) == scan_f5) {
            print_label(kova, label.label_text());
        } else {
            beep(screen);
        }
    }
}

int offer_label_disk(Kova& kova) {
    Screen& screen = kova.screen;
    if (kova.frame.labels_only == flag_off) {
        show_block(screen, msg_status_blank, screen.attr_normal);
        SavedWindow saved = save_window(screen, summary_box);
        clear_window(screen, summary_box, screen.attr_normal);
        draw_box(screen, summary_box, screen.attr_reverse);
        show_block(screen, msg_label_disk_offer, screen.attr_normal);
        show_block(screen, msg_keys_enter_esc, screen.attr_normal);
        const int answer = wait_enter_or_esc(screen);
        restore_window(screen, summary_box, std::move(saved));
        if (answer == dialog_esc) {
            return 0;
        }
    }
    if (read_label_header(kova) != 0 || prompt_for_label_disk(kova) != 0 ||
        identify_diskette(kova) != 0 || transfer_label_disk(kova) != 0) {
        return 1;
    }
    return 0;
}

}  // namespace kova
