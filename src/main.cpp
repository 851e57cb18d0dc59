// kova's entry: reads the Linux options, takes the terminal over, builds the Linux platform and
// runs the program on it; then gives the terminal back and leaves the final message on it.

#include <clocale>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "frame/program.h"
#include "platform/linux/command_line.h"
#include "platform/linux/linux_devices.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/terminal.h"

namespace {

constexpr const char* version_text = "kova 2.03\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace kova::linux_provider;
    std::setlocale(LC_ALL, "");
    CommandLine command_line = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
    switch (command_line.action) {
        case CommandLine::Action::help:
            std::fputs(usage_text(), stdout);
            return 0;
        case CommandLine::Action::version:
            std::fputs(version_text, stdout);
            return 0;
        case CommandLine::Action::refuse:
            std::fprintf(stderr, "kova: %s\nTry 'kova --help' for more information.\n",
                         command_line.error.c_str());
            return 1;
        case CommandLine::Action::run:
            break;
    }
    // Drives and printer are set up before the terminal is taken over, so that a path that cannot
    // be used is refused on the normal terminal.
    std::string device_error;
    std::unique_ptr<LinuxDevices> devices =
        LinuxDevices::set_up(command_line.options, device_error);
    if (!devices) {
        std::fprintf(stderr, "kova: %s\nTry 'kova --help' for more information.\n",
                     device_error.c_str());
        return 1;
    }
    if (std::optional<std::string> refusal = terminal_refusal()) {
        std::fprintf(stderr, "%s\n", refusal->c_str());
        return 1;
    }

    Terminal terminal;
    if (std::optional<std::string> problem = terminal.open()) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return 1;
    }
    int code = 1;
    std::string final_text;
    try {
        LinuxPlatform linux_platform(terminal, *devices);
        kova::Platform platform = linux_platform.platform();
        code = kova::run_program(platform, command_line.options.dos_arguments);
        final_text = linux_platform.text_to_cursor();
    } catch (const std::exception& error) {
        terminal.close();
        std::fprintf(stderr, "kova: internal error: %s\n", error.what());
        return 1;
    }
    terminal.close();
    std::fputs(final_text.c_str(), stdout);
    return code;
}
