#include "platform/linux/key_bytes.h"

#include <cwchar>

#include "platform/linux/key_codes.h"

namespace kova::linux_provider {
namespace {

bool letter_or_digit(char32_t character) {
    return (character >= '0' && character <= '9') || (character >= 'A' && character <= 'Z') ||
           (character >= 'a' && character <= 'z');
}

}  // namespace

void KeyByteReader::take(uint8_t byte, std::vector<uint16_t>& keys) {
    if (!utf8_) {
        take_single_byte(byte, keys);
        return;
    }
    if (pending_ > 0) {
        if ((byte & 0xC0) == 0x80) {
            code_ = code_ << 6 | (byte & 0x3F);
            if (--pending_ == 0) {
                if (code_ < smallest_ || code_ > 0x10FFFF || (code_ >= 0xD800 && code_ <= 0xDFFF)) {
                    push_alone(bios_unknown_key, keys);
                } else {
                    sequences_.take(code_, keys);
                }
            }
            return;
        }
        bad_sequence(keys);  // and the byte that broke it off is read as itself
    }
    if (byte < 0x80) {
        sequences_.take(byte, keys);
    } else if (byte >= 0xC2 && byte <= 0xDF) {
        code_ = byte & 0x1F;
        pending_ = 1;
        smallest_ = 0x80;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        code_ = byte & 0x0F;
        pending_ = 2;
        smallest_ = 0x800;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        code_ = byte & 0x07;
        pending_ = 3;
        smallest_ = 0x10000;
    } else {
        push_alone(bios_unknown_key, keys);  // a continuation byte alone, or no UTF-8 at all
    }
}

void KeyByteReader::take_single_byte(uint8_t byte, std::vector<uint16_t>& keys) {
    if (byte < 0x80) {
        sequences_.take(byte, keys);
        return;
    }
    wint_t character = btowc(byte);
    if (character != WEOF) {
        sequences_.take(static_cast<char32_t>(character), keys);
        return;
    }
    char32_t low = byte & 0x7F;
    push_alone(letter_or_digit(low) ? alt_key(low) : bios_unknown_key, keys);
}

void KeyByteReader::bad_sequence(std::vector<uint16_t>& keys) {
    pending_ = 0;
    push_alone(bios_unknown_key, keys);
}

void KeyByteReader::push_alone(uint16_t key, std::vector<uint16_t>& keys) {
    sequences_.time_out(keys);  // what has begun comes first, standing for itself
    keys.push_back(key);
}

void KeyByteReader::time_out(std::vector<uint16_t>& keys) {
    if (pending_ > 0) {
        bad_sequence(keys);
    }
    sequences_.time_out(keys);
}

}  // namespace kova::linux_provider
