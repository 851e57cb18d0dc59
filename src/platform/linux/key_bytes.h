#pragma once
// The bytes a terminal sends, decoded by the locale's encoding into the characters of its keys,
// and those read into BIOS key codes by the sequence reader. A byte that cannot be decoded never
// ends the input: in a UTF-8 locale each bad sequence is one key that no screen uses (a beep),
// and the byte that broke it off is read as itself; in a single-byte locale a byte with the high
// bit set that the locale has no character for is Alt and the key of its low seven bits where
// that is a letter or a digit, as xterm sends Alt with eight-bit input, and otherwise such a key.

#include <cstdint>
#include <vector>

#include "platform/linux/key_sequences.h"

namespace kova::linux_provider {

class KeyByteReader {
  public:
    // `utf8`: the locale's encoding is UTF-8; otherwise it is a single-byte one, whose
    // characters the C library gives (btowc).
    explicit KeyByteReader(bool utf8) : utf8_(utf8) {}

    // Takes the next byte from the terminal and appends to `keys` every key it completes.
    void take(uint8_t byte, std::vector<uint16_t>& keys);

    // True while a character or a sequence has begun: its rest, if any, comes in the same
    // write of the terminal.
    bool waiting() const { return pending_ > 0 || sequences_.waiting(); }

    // Nothing more came in time: what has begun stands for itself and goes to `keys`.
    void time_out(std::vector<uint16_t>& keys);

  private:
    void take_single_byte(uint8_t byte, std::vector<uint16_t>& keys);
    // A UTF-8 sequence broken off: one key that no screen uses.
    void bad_sequence(std::vector<uint16_t>& keys);
    // A key that is no character for the sequence reader, behind what it has begun.
    void push_alone(uint16_t key, std::vector<uint16_t>& keys);

    bool utf8_;
    KeySequenceReader sequences_;
    char32_t code_ = 0;      // of the UTF-8 character begun
    int pending_ = 0;        // continuation bytes it still needs
    char32_t smallest_ = 0;  // below this the character is an overlong form
};

}  // namespace kova::linux_provider
