#pragma once
// The Linux provider: every platform service of the program on the real terminal, files and
// processes of this machine.

#include <string>

#include "platform/bios_video.h"
#include "platform/linux/absent_devices.h"
#include "platform/linux/break_vectors.h"
#include "platform/linux/linux_dos.h"
#include "platform/linux/terminal.h"
#include "platform/linux/terminal_keyboard.h"
#include "platform/linux/terminal_screen.h"
#include "platform/platform.h"

namespace kova::linux_provider {

class LinuxPlatform {
  public:
    // On `terminal`, which must already be taken over (Terminal::open).
    explicit LinuxPlatform(Terminal& terminal);
    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

    Platform platform() { return Platform{dos_, drives_, video_, keyboard_, printer_, cmos_}; }

    // What the program left on its screen, to stay on the terminal (final_text.h).
    std::string text_to_cursor() const;

  private:
    bool utf8_;
    TerminalScreen screen_;
    BiosVideo video_;
    BreakVectors vectors_;
    TerminalKeyboard keyboard_;
    LinuxDos dos_;
    NoDrives drives_;
    NoPrinter printer_;
    NoDriveTypes cmos_;
};

}  // namespace kova::linux_provider
