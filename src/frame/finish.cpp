#include "frame/finish.h"

#include <cstdlib>

#include "frame/break_handling.h"
#include "run/frame_state.h"
#include "run/kova.h"
#include "screen/screen.h"
#include "screen/screen_kit.h"

namespace kova {

void finish(Kova& kova, int16_t code) {
    Screen& screen = kova.screen;
    restore_break_handlers(kova);
    set_break_flag(kova, kova.frame.saved_break_flag);
    clear_screen(screen, screen.attr_initial);
    set_cursor(screen, 0, 0);
    cursor_show(screen);
    console_write(screen,
                  code == 0 ? "KOVA:  Transfer complete.\n" : "KOVA:  Transfer incomplete.\n");
    kova.platform.dos.exit_process(code);
    // The compiler cannot see through the virtual call that exit_process never returns.
    std::abort();
}

}  // namespace kova
