#include "ui/diskette_prompt.h"

#include <string>

#include "format/media.h"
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
#include "services/archive_file.h"
#include "services/drive_access.h"
#include "services/identify.h"
#include "services/transfer.h"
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
    return prompt_go;
}

std::string media_text(Kova& kova) {
    return std::string(media_name(kova.archive.data_header.media_type()));
}

// The drive types and the image's media type that the choice of drive goes by, and whether the
// user accepted the low-density warning on the way.
struct DriveChoice {
    unsigned type_a;
    unsigned type_b;
    unsigned media_type;
    bool warning_accepted = false;

    DriveFit fit_of(char letter) const {
        return drive_fit(letter == 'A' ? type_a : type_b, media_type);
    }
};

bool warning_accepted_by_user(Kova& kova) {
    return message_dialog(kova.screen, msg_low_density_warning) == dialog_enter;
}

// The prompt's status line: PgUp and PgDn page among selected diskettes, where it asks for each.
MessageBlock prompt_status(const Kova& kova) {
    const bool paging = kova.ui.transfer_all == flag_off && kova.frame.single_file_mode == flag_off;
    return paging ? msg_status_print_page : msg_status_print;
}

// Draws the prompt for diskette `number` under its label: the heading, the status line (with
// PgUp and PgDn among selected diskettes) and the drive box. The column of the drive letter,
// which goes on the X of "[X]".
int draw_diskette_prompt(Kova& kova, uint16_t number) {
    Screen& screen = kova.screen;
    console_write(
        screen, format_text_line(
                    screen, "The label on diskette #%d should appear exactly as follows:", number));
    show_block(screen, prompt_status(kova), screen.attr_normal);
    draw_drive_box(kova, format_text_line(screen, "To create diskette #%d, insert a", number));
    const std::string& second_line =
        format_text_line(screen, "%s diskette in drive [X].", media_text(kova).c_str());
    console_write(screen, second_line);
    return 21 + static_cast<int>(second_line.size());
}

// Shows the chosen drive's letter at `column` and makes that drive the target drive.
void show_letter(Kova& kova, int column) {
    Screen& screen = kova.screen;
    const char letter = kova.frame.target_drive_letter;
    set_cursor(screen, 19, column);
    write_char(screen, static_cast<uint8_t>(letter), screen.attr_reverse);
    kova.diskette.target_drive_index = static_cast<uint8_t>(letter - 'A');
}

// The key of drive `letter`: it becomes the chosen drive where its type takes the image, after
// the low-density warning where it asks for one; otherwise a beep. False when the user refused
// the warning, which cancels the prompt.
bool choose_letter(Kova& kova, DriveChoice& choice, char letter) {
    Screen& screen = kova.screen;
    const DriveFit fit = choice.fit_of(letter);
    if (!fit.takes) {
        beep(screen);
    } else {
        if (fit.needs_warning) {
            if (!warning_accepted_by_user(kova)) {
                return false;
            }
            choice.warning_accepted = true;
        }
        kova.frame.target_drive_letter = letter;
    }
    if (choice.warning_accepted) {
        // The warning blanked the status line.
        cursor_hide(screen);
        show_block(screen, prompt_status(kova), screen.attr_normal);
        cursor_show(screen);
    }
    return true;
}

// PgUp (`up`) or PgDn among selected diskettes: sets `number` to one less than the diskette to
// show next, the one before or after it, both wrapping around the set of `count`.
void page_to(uint16_t& number, uint16_t count, bool up) {
    if (up) {
        number = number == 1 ? count - 1 : number - 2;
    } else if (number == count) {
        number = 0;
    }
}

}  // namespace

int prompt_for_diskette(Kova& kova, uint16_t& number) {
    FrameState& frame = kova.frame;
    Screen& screen = kova.screen;
    const ArchiveHeader& header = kova.archive.data_header;
    DriveChoice choice{cmos_drive_type(kova, 'A'), cmos_drive_type(kova, 'B'), header.media_type()};

    clear_window(screen, label_area, screen.attr_normal);
    draw_label(kova, header.label_text());
    const char chosen = automatic_drive(choice.type_a, choice.type_b, choice.media_type);
    if (chosen == 0) {
        // The alert does not say which drive type would do.
        note_ending(frame.ending, {EndingCause::no_compatible_drive, "", 0,
                                   static_cast<uint16_t>(choice.media_type)});
        esc_only_dialog(screen, msg_no_compatible_drive);
        return prompt_cancelled;
    }
    frame.target_drive_letter = chosen;
    const int letter_column = draw_diskette_prompt(kova, number);
    discard_typed_ahead(kova);
    if (frame.single_file_mode != flag_off) {
        show_letter(kova, letter_column);
        return end_prompt(kova);
    }
    cursor_show(screen);
    for (;;) {
        show_letter(kova, letter_column);
        KeyCode key = read_key(screen);
        if (abort_requested || is_cancel_key(key)) {
            return prompt_cancelled;
        }
        const uint8_t c = key_char(key);
        if (c == 'A' || c == 'a' || c == 'B' || c == 'b') {
            if (!choose_letter(kova, choice, c == 'A' || c == 'a' ? 'A' : 'B')) {
                return prompt_cancelled;
            }
        } else if (c == key_enter) {
            if (!choice.warning_accepted &&
                choice.fit_of(frame.target_drive_letter).needs_warning &&
                !warning_accepted_by_user(kova)) {
                return prompt_cancelled;
            }
            break;
        } else if (is_extended_key(key) && key_scan(key) == scan_f5) {
            print_label(kova, header.label_text());
        } else if (is_extended_key(key) &&
                   (key_scan(key) == scan_pgup || key_scan(key) == scan_pgdn) &&
                   kova.ui.transfer_all == flag_off) {
            page_to(number, header.disk_count(), key_scan(key) == scan_pgup);
            return prompt_page;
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
