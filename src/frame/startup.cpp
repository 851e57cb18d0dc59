#include "frame/startup.h"

#include "frame/break_handling.h"
#include "run/frame_state.h"
#include "run/kova.h"
#include "screen/keyboard_input.h"
#include "screen/screen.h"

namespace kova {

void startup(Kova& kova) {
    Dos& dos = kova.platform.dos;
    Dos::Version version = dos.version();
    if (version.major < 3 || (version.major == 3 && version.minor < 20)) {
        // Nothing has been taken over yet, so the way out is the plain process exit.
        dos.write_stdout("KOVA requires DOS version 3.20 or higher.\n");
        dos.exit_process(1);
    }
    install_break_handlers(kova);
    kova.frame.saved_break_flag = get_break_flag(kova);
    set_break_flag(kova, 0);
    init_video(kova.screen);
    init_keyboard(kova.screen);
    kova.frame.single_file_mode = flag_off;
}

}  // namespace kova
