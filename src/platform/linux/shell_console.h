#pragma once
// The terminal as the DOS services hand it to the shell: on leaving the program's screen, what
// the program wrote on it before the shell ("Type EXIT to return to KOVA") is shown on the normal
// terminal, so that the shell starts under it as it does on DOS.

#include <string_view>

#include "platform/bios_video.h"
#include "platform/linux/linux_dos.h"

namespace kova::linux_provider {

class ShellConsole : public Console {
  public:
    // `terminal` and `video` must outlive it.
    ShellConsole(Console& terminal, const BiosVideo& video, bool utf8)
        : terminal_(terminal), video_(video), utf8_(utf8) {}

    bool break_checking() override { return terminal_.break_checking(); }
    void set_break_checking(bool on) override { terminal_.set_break_checking(on); }
    void leave() override;
    void enter() override { terminal_.enter(); }
    void write_stdout(std::string_view text) override { terminal_.write_stdout(text); }

  private:
    Console& terminal_;
    const BiosVideo& video_;
    bool utf8_;
};

}  // namespace kova::linux_provider
