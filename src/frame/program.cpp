#include "frame/program.h"

#include <memory>

#include "frame/diskette_loop.h"
#include "frame/finish.h"
#include "frame/options.h"
#include "frame/startup.h"
#include "run/ending_note.h"
#include "run/frame_state.h"
#include "run/kova.h"
#include "screen/dialogs.h"
#include "screen/messages.h"
#include "screen/rectangles.h"
#include "screen/screen.h"
#include "screen/screen_kit.h"
#include "services/set_discovery.h"

namespace kova {

int run_program(Platform& platform, const std::vector<std::string>& arguments, EndingNote* ending) {
    // The run's buffers are too large to keep on the stack.
    auto kova = std::make_unique<Kova>(platform);
    try {
        program_entry(*kova, arguments);
    } catch (const ProcessExit& exit) {
        // The one place it is caught: finish() ends every run by throwing it from where it was
        // called, however deep.
        if (ending != nullptr) {
            *ending = kova->frame.ending;
        }
        return exit.code;
    }
}

void program_entry(Kova& kova, const std::vector<std::string>& arguments) {
    startup(kova);
    Screen& screen = kova.screen;
    clear_screen(screen, screen.attr_normal);
    draw_box(screen, full_screen, screen.attr_normal);
    show_block(screen, msg_title_bar, screen.attr_reverse);
    parse_options(kova, arguments);
    if (find_archive_set(kova) != 0) {
        // The alert speaks of the current directory, not of the name given with /F:.
        if (kova.frame.single_file_mode != flag_off) {
            note_ending(kova.frame.ending,
                        {EndingCause::archive_not_found, kova.frame.archive_path, 0, 0});
        }
        esc_only_dialog(screen, msg_no_archive_files);
        finish(kova, 1);
    }
    show_block(screen, msg_status_enter_esc, screen.attr_normal);
    cursor_hide(screen);
    int8_t result = kova.frame.single_file_mode != flag_off ? run_single(kova) : run_set(kova);
    cursor_show(screen);
    finish(kova, result);
}

}  // namespace kova
