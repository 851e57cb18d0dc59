#pragma once
// The terminal's keys as BIOS keystrokes, read by our own sequence reader from what the terminal
// sends. Ctrl-C is the break key; after SIGTERM, SIGHUP or the end of the terminal's input every
// key read is Esc, so that every screen unwinds to the end. Keys typed while the terminal is too
// small to show the screen are thrown away, all but Ctrl-C, which still breaks.

#include <functional>
#include <vector>

#include "platform/keyboard_buffer.h"
#include "platform/linux/break_vectors.h"
#include "platform/linux/key_sequences.h"
#include "platform/linux/terminal_screen.h"

namespace kova::linux_provider {

class TerminalKeyboard : public KeyboardBuffer {
  public:
    // Status flags with bit 4 set: an enhanced keyboard. `before_waiting` is called each time
    // the program starts to wait for a key.
    TerminalKeyboard(TerminalScreen& screen, const BreakVectors& vectors,
                     std::function<void()> before_waiting = {});

    // True once the terminal's input has ended (hung up or closed).
    bool input_ended() const { return input_ended_; }

  protected:
    // Brings the screen up to date and waits for a key.
    void wait_for_keystroke() override;
    void poll_keystrokes() override;

  private:
    // Pushes every key the terminal has sent; how many were pushed.
    int take_keys(bool input_readable);
    // Reads every character curses holds into the sequence reader, waiting a moment for the
    // rest of a sequence that has begun; whether any character came.
    bool read_characters(std::vector<uint16_t>& keys);
    bool input_over() const;

    TerminalScreen& screen_;
    const BreakVectors& vectors_;
    std::function<void()> before_waiting_;
    KeySequenceReader reader_;
    bool input_ended_ = false;
    int empty_reads_ = 0;  // times the input was readable and held no key
};

}  // namespace kova::linux_provider
