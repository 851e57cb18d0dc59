#include "frame/finish.h"

#include <cstdlib>

#include "frame/break_handling.h"
#include "run/kova.h"
#include "screen/screen.h"

namespace kova {

void finish(Kova& kova, int16_t code) {
    UiState& ui = kova.ui;
    restore_break_handlers(kova);
    set_break_flag(kova, kova.frame.saved_break_flag);
    clear_screen(kova, ui.attr_initial);
    set_cursor(kova, 0, 0);
    cursor_show(kova);
    console_write(kova,
                  code == 0 ? "KOVA:  Transfer complete.\n" : "KOVA:  Transfer incomplete.\n");
    kova.platform.dos.exit_process(code);
    // The compiler cannot see through the virtual call that exit_process never returns.
    std::abort();
}

}  // namespace kova
