#pragma once
// The terminal's keys as BIOS keystrokes, read byte by byte from what the terminal sends and
// decoded by our own readers (key_bytes.h). Ctrl-C is the break key, and a SIGINT from outside
// leaves Ctrl-C in the buffer as a typed one does; after SIGTERM, SIGHUP or the end of the
// terminal's input (its end of file, a hang-up, a read error) every key read is Esc, so that
// every screen unwinds to the end. Keys typed while the terminal is too small to show the screen
// are thrown away, all but Ctrl-C, which still breaks. The wait for a key wakes at once for every
// signal the program handles.

#include <functional>
#include <vector>

#include "platform/keyboard_buffer.h"
#include "platform/linux/break_vectors.h"
#include "platform/linux/key_bytes.h"
#include "platform/linux/terminal_screen.h"

namespace kova::linux_provider {

class TerminalKeyboard : public KeyboardBuffer {
  public:
    // Status flags with bit 4 set: an enhanced keyboard. `utf8`: the locale's encoding, in
    // which the terminal sends its characters, is UTF-8. `before_waiting` is called each time
    // the program starts to wait for a key.
    TerminalKeyboard(TerminalScreen& screen, const BreakVectors& vectors, bool utf8,
                     std::function<void()> before_waiting);

    // True once the terminal's input has ended (hung up or closed).
    bool input_ended() const { return input_ended_; }

  protected:
    // Brings the screen up to date and waits for a key.
    void wait_for_keystroke() override;
    void poll_keystrokes() override;

  private:
    // Pushes every key the terminal has sent and the Ctrl-C of a SIGINT; how many were pushed.
    int take_keys();
    // Reads every byte the terminal has sent into the readers, waiting a moment for the rest of
    // a character or a sequence that has begun.
    void read_input(std::vector<uint16_t>& keys);
    bool input_over() const;

    TerminalScreen& screen_;
    const BreakVectors& vectors_;
    std::function<void()> before_waiting_;
    KeyByteReader reader_;
    bool input_ended_ = false;
};

}  // namespace kova::linux_provider
