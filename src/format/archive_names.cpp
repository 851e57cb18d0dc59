#include "format/archive_names.h"

namespace kova {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// The value of a hexadecimal digit, or -1.
int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::string archive_file_name(std::string_view set_name, unsigned number) {
    std::string digits;
    do {
        digits.insert(digits.begin(), hex_digits[number % 16]);
        number /= 16;
    } while (number != 0);
    if (digits.size() < 2) {
        digits.insert(digits.begin(), '0');
    }
    std::string name(set_name);
    name += "._";
    name += digits;
    return name;
}

NameParts split_file_name(std::string_view name) {
    // The last dot, so that a longer name holding dots of its own keeps them in its base and
    // the set's other members are found under that base.
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return {std::string(name), {}};
    }
    return {std::string(name.substr(0, dot)), std::string(name.substr(dot))};
}

uint16_t disk_number_from_extension(std::string_view extension) {
    uint16_t number = 0;
    for (std::size_t i = 2; i < extension.size() && hex_value(extension[i]) >= 0; ++i) {
        number = static_cast<uint16_t>(number * 16 + hex_value(extension[i]));
    }
    return number;
}

}  // namespace kova
