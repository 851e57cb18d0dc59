#pragma once
// Takes a fuzz input apart into the choices of one run: bytes, small numbers, texts. An input
// that has run out yields zeros, so every input is a valid run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kova::fuzz {

class FuzzInput {
  public:
    FuzzInput(const uint8_t* data, std::size_t size) : bytes_(data, size) {}

    bool empty() const { return bytes_.empty(); }

    uint8_t byte() {
        if (bytes_.empty()) {
            return 0;
        }
        uint8_t value = bytes_.front();
        bytes_ = bytes_.subspan(1);
        return value;
    }
    uint16_t word() {
        uint16_t low = byte();
        return static_cast<uint16_t>(low | byte() << 8);
    }
    // Up to `count` bytes, fewer when the input ends first.
    std::span<const uint8_t> bytes(std::size_t count) {
        std::span<const uint8_t> taken = bytes_.first(std::min(count, bytes_.size()));
        bytes_ = bytes_.subspan(taken.size());
        return taken;
    }
    // A text of up to `longest` characters, each taken from `alphabet`, so that names that
    // mean something to the program come up often.
    std::string text(std::size_t longest, std::string_view alphabet) {
        std::string result;
        for (std::size_t length = byte() % (longest + 1); length > 0; --length) {
            result += alphabet[byte() % alphabet.size()];
        }
        return result;
    }
    // Whatever is left.
    std::span<const uint8_t> rest() {
        std::span<const uint8_t> taken = bytes_;
        bytes_ = {};
        return taken;
    }

  private:
    std::span<const uint8_t> bytes_;
};

// Characters that make up set members, paths and near misses in file names.
constexpr std::string_view name_alphabet = "AB._0129aFx/";

// Stops the fuzzer with a crash report when an invariant of the code under test fails.
inline void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

}  // namespace kova::fuzz
