#include "platform/dos_directory.h"

namespace kova {
namespace {

constexpr uint8_t end_of_directory = 0x00;
constexpr uint8_t deleted_entry = 0xE5;
constexpr uint8_t volume_label = 0x08;
constexpr uint8_t long_name_part = 0x0F;  // the attributes of a long file name's entries

}  // namespace

bool has_entry_in_use(std::span<const uint8_t> entries) {
    for (std::size_t at = 0; at + directory_entry_bytes <= entries.size();
         at += directory_entry_bytes) {
        const uint8_t first = entries[at];
        const uint8_t attributes = entries[at + 0x0B];
        if (first == end_of_directory) {
            return false;  // no entry after it is in use
        }
        const bool label = (attributes & volume_label) != 0 && attributes != long_name_part;
        if (first != deleted_entry && !label) {
            return true;
        }
    }
    return false;
}

}  // namespace kova
