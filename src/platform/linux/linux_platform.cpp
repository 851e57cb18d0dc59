#include "platform/linux/linux_platform.h"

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
      keyboard_(screen_, vectors_),
      shell_console_(terminal, video_, terminal.utf8()),
      dos_(shell_console_, vectors_, devices.opened_file()),
      devices_(devices),
      disk_(devices.disk(), screen_, keyboard_) {
    screen_.show(video_);
}

std::string LinuxPlatform::text_to_cursor() const {
    return linux_provider::text_to_cursor(video_, utf8_);
}

}  // namespace kova::linux_provider
