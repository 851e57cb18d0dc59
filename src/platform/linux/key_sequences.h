#pragma once
// What a terminal sends for its keys, read character by character into BIOS key codes: plain
// characters, Alt and a key as ESC and its character, and the CSI (ESC [) and SS3 (ESC O)
// sequences of the cursor keys, the function keys (with modifiers) and the application keypad,
// as xterm, tmux, GNU screen and the Linux console send them, whatever TERM's entry names.

#include <cstdint>
#include <string>
#include <vector>

namespace kova::linux_provider {

class KeySequenceReader {
  public:
    // Takes the next character from the terminal and appends to `keys` every key it completes;
    // nothing while a sequence has begun and is not complete.
    void take(char32_t character, std::vector<uint16_t>& keys);

    // True while a sequence has begun: its rest, if any, comes in the same write of the
    // terminal, so the caller waits only a moment for it.
    bool waiting() const { return state_ != State::ground; }

    // Nothing more came in time: what has begun stands for itself and goes to `keys` (a lone
    // ESC is Esc, ESC [ is Alt-[, a sequence cut short a key the PC has no code for).
    void time_out(std::vector<uint16_t>& keys);

  private:
    enum class State { ground, escape, csi, ss3, linux_function };

    // The key of the sequence now complete with `final`.
    uint16_t csi_key(char32_t final) const;
    uint16_t ss3_key(char32_t final) const;
    // What the sequence begun so far stands for when it is broken off.
    uint16_t broken_off() const;

    State state_ = State::ground;
    std::string parameters_;  // between the sequence's introducer and its final character
};

}  // namespace kova::linux_provider
