// kovatool's entry: the commands run on the real standard streams. A signal that stopped a
// command ends the program by that signal once the command has cleaned up; one that came when
// the command's work was already done (a set placed whole) stops nothing, and the program ends
// as the command did.
#include <sys/ioctl.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "tools/commands.h"
#include "tools/interruption.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    kova::tool::ToolOutput output{std::cout, std::cerr};
    output.err_is_terminal = ::isatty(STDERR_FILENO) == 1;
    output.out_is_terminal = ::isatty(STDOUT_FILENO) == 1;
    struct winsize size {};
    if (output.err_is_terminal && ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 &&
        size.ws_col > 0) {
        output.err_columns = size.ws_col;
    }
    if (output.out_is_terminal && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
        size.ws_col > 0) {
        output.out_columns = size.ws_col;
    }
    kova::tool::catch_interruptions();
    const int code = kova::tool::kovatool_main(arguments, output);
    std::cout.flush();
    if (code != kova::tool::exit_good) {
        kova::tool::end_by_noted_signal();
    }
    return code;
}
