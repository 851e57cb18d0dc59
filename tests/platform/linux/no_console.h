#pragma once
// A terminal for the Linux DOS services that is never there: what runs them without a screen
// needs it only to run programs and write standard output, and does neither.

#include "platform/linux/linux_dos.h"

namespace kova::test {

class NoConsole : public linux_provider::Console {
  public:
    bool break_checking() override { return false; }
    void set_break_checking(bool) override {}
    void leave() override {}
    void enter() override {}
    void write_stdout(std::string_view) override {}
};

}  // namespace kova::test
