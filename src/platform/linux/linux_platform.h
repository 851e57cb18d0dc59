#pragma once
// The Linux provider: every platform service of the program on the real terminal, files and
// processes of this machine.

#include <string>

#include "platform/bios_video.h"
#include "platform/linux/break_vectors.h"
#include "platform/linux/linux_devices.h"
#include "platform/linux/linux_dos.h"
#include "platform/linux/shell_console.h"
#include "platform/linux/terminal.h"
#include "platform/linux/terminal_keyboard.h"
#include "platform/linux/terminal_screen.h"
#include "platform/linux/up_to_date_disk.h"
#include "platform/platform.h"

namespace kova::linux_provider {

class LinuxPlatform {
  public:
    // On `terminal`, which must already be taken over (Terminal::open), with the drives,
    // printer and CMOS of `devices`, which must outlive the platform.
    LinuxPlatform(Terminal& terminal, LinuxDevices& devices);
    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

    Platform platform() {
        return Platform{dos_, disk_, video_, keyboard_, devices_.printer(), devices_.cmos()};
    }

    // What the program left on its screen, to stay on the terminal (final_text.h).
    std::string text_to_cursor() const;
    // Why every screen was left as with Esc, when the outside ended the run: a signal, or the
    // end of the terminal's input. Empty otherwise.
    std::string interruption() const;
    // Why the last read of an archive file that failed did; empty when none failed.
    const std::string& read_error() const { return dos_.read_error(); }

  private:
    bool utf8_;
    TerminalScreen screen_;
    BiosVideo video_;
    BreakVectors vectors_;
    TerminalKeyboard keyboard_;
    ShellConsole shell_console_;
    LinuxDos dos_;
    LinuxDevices& devices_;
    UpToDateDisk disk_;
};

}  // namespace kova::linux_provider
