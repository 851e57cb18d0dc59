// kova's entry: reads the Linux options, takes the terminal over, builds the Linux platform and
// runs the program on it; then gives the terminal back and leaves the final message on it, with
// a line on standard error naming the reason where the screens did not.

#include <clocale>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "format/media.h"
#include "frame/program.h"
#include "platform/linux/command_line.h"
#include "platform/linux/echoed_text.h"
#include "platform/linux/ending_reasons.h"
#include "platform/linux/linux_devices.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/terminal.h"
#include "run/ending_note.h"

namespace {

constexpr const char* version_text = "kova " KOVA_VERSION "\n";

// Why the run ended, in the user's terms, where the screens did not say it; empty otherwise.
std::string reason_line(const kova::EndingNote& ending, kova::linux_provider::LinuxDevices& devices,
                        const kova::linux_provider::LinuxPlatform& platform) {
    using kova::EndingCause;
    using namespace kova::linux_provider;
    switch (ending.cause) {
        case EndingCause::none:
            return "";
        case EndingCause::bad_drive_letter:
            return bad_drive_letter_reason(ending.name);
        case EndingCause::archive_not_found:
            return archive_not_found_reason(ending.name);
        case EndingCause::not_an_archive:
            return not_an_archive_reason(ending.name);
        case EndingCause::diskette_unreadable:
            return unreadable_diskette_reason(ending.drive_letter,
                                              devices.drive(ending.drive_letter));
        case EndingCause::drive_failed:
            return drive_failure_reason(ending.drive_letter, devices.drive(ending.drive_letter));
        case EndingCause::no_compatible_drive:
            return no_compatible_drive_reason(ending.media_type,
                                              std::string(kova::media_name(ending.media_type)),
                                              devices.drive('A'), devices.drive('B'));
        case EndingCause::archive_read_failed:
            return archive_read_reason(ending.disk_number, ending.name, platform.read_error());
        case EndingCause::diskette_written_already:
            return written_already_reason(ending.drive_letter, devices.drive(ending.drive_letter));
        case EndingCause::not_made_unusable:
            return not_made_unusable_reason(ending.disk_number, ending.name, ending.drive_letter,
                                            devices.drive(ending.drive_letter));
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kova::linux_provider;
    std::setlocale(LC_ALL, "");
    Result<CommandLine> parsed =
        parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok()) {
        std::fprintf(stderr, "kova: %s\nTry 'kova --help' for more information.\n",
                     echoed(parsed.error).c_str());
        return 1;
    }
    const CommandLine& command_line = parsed.value;
    switch (command_line.action) {
        case CommandLine::Action::help:
            std::fputs(usage_text(), stdout);
            return 0;
        case CommandLine::Action::version:
            std::fputs(version_text, stdout);
            return 0;
        case CommandLine::Action::run:
            break;
    }
    // Drives and printer are set up before the terminal is taken over, so that a path that cannot
    // be used is refused on the normal terminal.
    Result<std::unique_ptr<LinuxDevices>> set_up = LinuxDevices::set_up(command_line.options);
    if (!set_up.ok()) {
        std::fprintf(stderr, "kova: %s\nTry 'kova --help' for more information.\n",
                     echoed(set_up.error).c_str());
        return 1;
    }
    LinuxDevices& devices = *set_up.value;
    if (Result<void> usable = check_terminal(); !usable.ok()) {
        std::fprintf(stderr, "%s\n", usable.error.c_str());
        return 1;
    }

    Terminal terminal;
    if (Result<void> opened = terminal.open(); !opened.ok()) {
        std::fprintf(stderr, "%s\n", opened.error.c_str());
        return 1;
    }
    int code = 1;
    std::string final_text;
    std::vector<std::string> reasons;
    try {
        LinuxPlatform linux_platform(terminal, devices);
        kova::Platform platform = linux_platform.platform();
        kova::EndingNote ending;
        code = kova::run_program(platform, command_line.options.dos_arguments, &ending);
        final_text = linux_platform.text_to_cursor();
        // A diskette that could not be made unusable is said whatever ended the run.
        if (std::string interrupted = linux_platform.interruption(); !interrupted.empty()) {
            reasons.push_back(interrupted);
        }
        if (reasons.empty() || ending.cause == kova::EndingCause::not_made_unusable) {
            reasons.push_back(reason_line(ending, devices, linux_platform));
        }
    } catch (const std::exception& error) {
        terminal.close();
        std::fprintf(stderr, "kova: internal error: %s\n", error.what());
        return 1;
    }
    terminal.close();
    std::fputs(final_text.c_str(), stdout);
    std::fflush(stdout);
    for (const std::string& reason : reasons) {
        if (code != 0 && !reason.empty()) {
            std::fprintf(stderr, "kova: %s\n", reason.c_str());
        }
    }
    return code;
}
