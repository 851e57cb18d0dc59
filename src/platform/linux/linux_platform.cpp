#include "platform/linux/linux_platform.h"

#include <cstring>

#include "platform/linux/final_text.h"

namespace kova::linux_provider {
namespace {

BiosVideo::Settings video_settings(const Terminal& terminal) {
    BiosVideo::Settings settings;
    // Without colours the terminal is a monochrome adapter in mode 7.
    settings.monochrome = terminal.colours() == ColourDepth::none;
    settings.ega_present = true;
    settings.initial_attribute = 0x07;
    return settings;
}

}  // namespace

LinuxPlatform::LinuxPlatform(Terminal& terminal, LinuxDevices& devices)
    : utf8_(terminal.utf8()),
      screen_(terminal.utf8(), terminal.colours()),
      video_(screen_, video_settings(terminal)),
      // No drive is held open while the program waits for the user, who may be changing its
      // diskette.
      keyboard_(screen_, vectors_, terminal.utf8(), [&devices] { devices.let_go_of_drives(); }),
      shell_console_(terminal, video_, terminal.utf8()),
      dos_(shell_console_, vectors_, devices.opened_file()),
      devices_(devices),
      disk_(devices.disk(), screen_, keyboard_) {
    screen_.show(video_);
}

std::string LinuxPlatform::text_to_cursor() const {
    return linux_provider::text_to_cursor(video_, utf8_);
}

std::string LinuxPlatform::interruption() const {
    if (int signal_number = BreakVectors::termination_signal()) {
        const char* name = sigabbrev_np(signal_number);
        return (name != nullptr ? "SIG" + std::string(name)
                                : "signal " + std::to_string(signal_number)) +
               " ended the run";
    }
    return keyboard_.input_ended() ? "the terminal's input ended, which ended the run" : "";
}

}  // namespace kova::linux_provider
