#include "platform/linux/drive_types.h"

#include <array>
#include <charconv>
#include <fstream>

#include "platform/ascii_case.h"
#include "platform/drive.h"

namespace kova::linux_provider {

namespace {

struct NamedType {
    std::string_view name;
    uint8_t type;
};

constexpr std::array<NamedType, 5> option_names{{
    {"none", drive_type_none},
    {"360k", drive_type_360k},
    {"1.2m", drive_type_1200k},
    {"720k", drive_type_720k},
    {"1.44m", drive_type_1440k},
}};

constexpr std::array<NamedType, 6> floppy_driver_names{{
    {"(null)", drive_type_none},
    {"d360", drive_type_360k},
    {"h1200", drive_type_1200k},
    {"D720", drive_type_720k},
    {"H1440", drive_type_1440k},
    {"E2880", 5},
}};

constexpr uint8_t highest_drive_type = 15;
constexpr std::streamoff nvram_drive_types_offset = 0x10 - 14;

uint8_t type_of(Drive* drive) {
    return drive != nullptr ? drive->drive_type() & 0x0F : 0;
}

}  // namespace

std::optional<uint8_t> parse_drive_type(std::string_view text) {
    for (const NamedType& named : option_names) {
        if (same_ignoring_case(text, named.name)) {
            return named.type;
        }
    }
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value > highest_drive_type) {
        return std::nullopt;
    }
    return static_cast<uint8_t>(value);
}

std::string drive_type_name(uint8_t type) {
    for (const NamedType& named : option_names) {
        if (named.type == type) {
            std::string name(named.name);
            std::transform(name.begin(), name.end(), name.begin(), [](char c) {
                return c == 'k' || c == 'm' ? static_cast<char>(std::toupper(c)) : c;
            });
            return name;
        }
    }
    return std::to_string(type);
}

std::optional<uint8_t> floppy_drive_type(std::string_view name) {
    for (const NamedType& named : floppy_driver_names) {
        if (name == named.name) {
            return named.type;
        }
    }
    return std::nullopt;
}

std::optional<uint8_t> nvram_drive_type(int index, const std::string& nvram_path) {
    std::ifstream nvram(nvram_path, std::ios::binary);
    char byte = 0;
    if (!nvram.seekg(nvram_drive_types_offset) || !nvram.get(byte)) {
        return std::nullopt;
    }
    auto types = static_cast<uint8_t>(byte);
    return static_cast<uint8_t>(index == 0 ? types >> 4 : types & 0x0F);
}

uint8_t LinuxCmos::read_register(uint8_t index) {
    if (index != 0x10) {
        return 0x00;
    }
    return static_cast<uint8_t>(type_of(a_) << 4 | type_of(b_));
}

}  // namespace kova::linux_provider
