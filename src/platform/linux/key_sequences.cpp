#include "platform/linux/key_sequences.h"

#include <charconv>
#include <optional>

#include "platform/linux/key_codes.h"

namespace kova::linux_provider {
namespace {

constexpr char32_t escape = 0x1B;
constexpr char32_t ctrl_c = 0x03;
// No key's sequence holds more; a longer one is kept reading to its end and is no known key.
constexpr std::size_t longest_parameters = 16;

// The numbers of a parameter string such as "15;2": the first (1 when empty) and the
// modifier parameter (1 when absent). nullopt for anything but digits and one or two
// semicolon-separated numbers (private markers, intermediates, more numbers).
struct Numbers {
    unsigned first;
    unsigned modifier;
};
std::optional<Numbers> numbers_of(const std::string& parameters) {
    Numbers numbers{1, 1};
    const char* at = parameters.data();
    const char* end = at + parameters.size();
    for (unsigned* target : {&numbers.first, &numbers.modifier}) {
        if (at == end) {
            return numbers;
        }
        if (*at != ';') {
            auto [next, error] = std::from_chars(at, end, *target);
            if (error != std::errc()) {
                return std::nullopt;
            }
            at = next;
        }
        if (at != end && *at++ != ';') {
            return std::nullopt;
        }
    }
    return at == end ? std::optional(numbers) : std::nullopt;
}

std::optional<CursorKey> cursor_final(char32_t final) {
    switch (final) {
        case 'A':
            return CursorKey::up;
        case 'B':
            return CursorKey::down;
        case 'C':
            return CursorKey::right;
        case 'D':
            return CursorKey::left;
        case 'H':
            return CursorKey::home;
        case 'F':
            return CursorKey::end;
        case 'E':  // xterm's keypad 5 without Num Lock
        case 'G':  // the Linux console's
            return CursorKey::begin;
        default:
            return std::nullopt;
    }
}

// ESC [ n ~: the editing keys and function keys by number, as the VT220 numbered them. The
// Linux console sends Shift-F3 to Shift-F10 as F13 to F20 (25 to 34); Shift-F1 and Shift-F2
// come as F11 and F12 there.
uint16_t tilde_key(unsigned number, Modifiers modifiers) {
    switch (number) {
        case 1:
        case 7:
            return cursor_key(CursorKey::home, modifiers);
        case 2:
            return cursor_key(CursorKey::insert, modifiers);
        case 3:
            return cursor_key(CursorKey::del, modifiers);
        case 4:
        case 8:
            return cursor_key(CursorKey::end, modifiers);
        case 5:
            return cursor_key(CursorKey::page_up, modifiers);
        case 6:
            return cursor_key(CursorKey::page_down, modifiers);
        default:
            break;
    }
    if (number >= 11 && number <= 15) {
        return function_key(static_cast<int>(number - 10), modifiers);
    }
    if (number >= 17 && number <= 21) {
        return function_key(static_cast<int>(number - 11), modifiers);
    }
    if (number == 23 || number == 24) {
        return function_key(static_cast<int>(number - 12), modifiers);
    }
    Modifiers shifted = modifiers;
    shifted.shift = true;
    switch (number) {
        case 25:
        case 26:
            return function_key(static_cast<int>(number - 22), shifted);
        case 28:
        case 29:
            return function_key(static_cast<int>(number - 23), shifted);
        case 31:
        case 32:
        case 33:
        case 34:
            return function_key(static_cast<int>(number - 24), shifted);
        default:
            return bios_unknown_key;
    }
}

bool is_final(char32_t character) {
    return character >= 0x40 && character <= 0x7E;
}

}  // namespace

void KeySequenceReader::take(char32_t character, std::vector<uint16_t>& keys) {
    switch (state_) {
        case State::ground:
            if (character == escape) {
                state_ = State::escape;
            } else {
                keys.push_back(character_key(character));
            }
            return;
        case State::escape:
            if (character == '[' || character == 'O') {
                state_ = character == '[' ? State::csi : State::ss3;
                parameters_.clear();
            } else if (character == escape) {
                keys.push_back(bios_esc);  // Esc pressed twice: two keys
            } else if (character == '\t') {
                keys.push_back(bios_shift_tab);  // the Linux console's back tab
                state_ = State::ground;
            } else if (character < 0x80 && character != ctrl_c) {
                keys.push_back(alt_key(character));
                state_ = State::ground;
            } else {
                // A lone Esc, then a key of its own: Ctrl-C stays the break key after Esc.
                keys.push_back(bios_esc);
                state_ = State::ground;
                take(character, keys);
            }
            return;
        case State::csi:
            if (character == '[' && parameters_.empty()) {
                state_ = State::linux_function;
                return;
            }
            if (character >= 0x20 && character <= 0x3F) {
                if (parameters_.size() <= longest_parameters) {
                    parameters_.push_back(static_cast<char>(character));
                }
                return;
            }
            if (is_final(character)) {
                keys.push_back(csi_key(character));
                state_ = State::ground;
                return;
            }
            break;
        case State::ss3:
            if ((character >= '0' && character <= '9') || character == ';') {
                if (parameters_.size() <= longest_parameters) {
                    parameters_.push_back(static_cast<char>(character));
                }
                return;
            }
            if (is_final(character) || (character == ' ' && parameters_.empty())) {
                keys.push_back(ss3_key(character));
                state_ = State::ground;
                return;
            }
            break;
        case State::linux_function:
            if (is_final(character)) {
                keys.push_back(character >= 'A' && character <= 'E'
                                   ? function_key(static_cast<int>(character - 'A' + 1), {})
                                   : bios_unknown_key);
                state_ = State::ground;
                return;
            }
            break;
    }
    // A character that cannot go on the sequence breaks it off, and is a key of its own.
    keys.push_back(broken_off());
    state_ = State::ground;
    take(character, keys);
}

void KeySequenceReader::time_out(std::vector<uint16_t>& keys) {
    if (state_ != State::ground) {
        keys.push_back(broken_off());
        state_ = State::ground;
    }
}

uint16_t KeySequenceReader::csi_key(char32_t final) const {
    std::optional<Numbers> numbers =
        parameters_.size() > longest_parameters ? std::nullopt : numbers_of(parameters_);
    if (!numbers) {
        return bios_unknown_key;
    }
    Modifiers modifiers = modifiers_from_parameter(numbers->modifier);
    if (std::optional<CursorKey> cursor = cursor_final(final)) {
        return cursor_key(*cursor, modifiers);
    }
    if (final >= 'P' && final <= 'S') {
        return function_key(static_cast<int>(final - 'P' + 1), modifiers);
    }
    if (final == 'Z') {
        return bios_shift_tab;
    }
    if (final == '~') {
        return tilde_key(numbers->first, modifiers);
    }
    return bios_unknown_key;
}

uint16_t KeySequenceReader::ss3_key(char32_t final) const {
    // Old xterms put the modifier parameter alone between ESC O and the key: ESC O 2 P.
    std::optional<Numbers> numbers =
        parameters_.size() > longest_parameters ? std::nullopt : numbers_of(parameters_);
    if (!numbers) {
        return bios_unknown_key;
    }
    Modifiers modifiers = modifiers_from_parameter(
        parameters_.find(';') == std::string::npos ? numbers->first : numbers->modifier);
    if (std::optional<CursorKey> cursor = cursor_final(final)) {
        return cursor_key(*cursor, modifiers);
    }
    if (final >= 'P' && final <= 'S') {
        return function_key(static_cast<int>(final - 'P' + 1), modifiers);
    }
    if (final >= 'a' && final <= 'd') {
        // rxvt's Ctrl and a cursor key.
        static constexpr CursorKey keys[] = {CursorKey::up, CursorKey::down, CursorKey::right,
                                             CursorKey::left};
        return cursor_key(keys[final - 'a'], {false, false, true});
    }
    return keypad_key(final).value_or(bios_unknown_key);
}

uint16_t KeySequenceReader::broken_off() const {
    switch (state_) {
        case State::escape:
            return bios_esc;
        case State::csi:
            return parameters_.empty() ? alt_key('[') : bios_unknown_key;
        case State::ss3:
            return parameters_.empty() ? alt_key('O') : bios_unknown_key;
        default:
            return bios_unknown_key;
    }
}

}  // namespace kova::linux_provider
