#include "format/archive_header.h"

#include <algorithm>
#include <cstring>

#include "platform/little_endian.h"

namespace kova {
namespace {

constexpr std::size_t checksum_offset = 0x08;
constexpr std::size_t media_type_offset = 0x0C;
constexpr std::size_t disk_number_offset = 0x0D;

std::string field_text(const std::array<uint8_t, header_bytes>& bytes, std::size_t offset,
                       std::size_t size) {
    const uint8_t* begin = bytes.data() + offset;
    const uint8_t* end = std::find(begin, begin + size, 0);
    return std::string(begin, end);
}

void set_field_text(std::array<uint8_t, header_bytes>& bytes, std::size_t offset, std::size_t size,
                    const std::string& text) {
    std::fill_n(bytes.begin() + offset, size, 0);
    std::copy_n(text.begin(), std::min(text.size(), size - 1), bytes.begin() + offset);
}

}  // namespace

ArchiveHeader ArchiveHeader::initial() {
    ArchiveHeader header;
    std::memcpy(header.bytes.data(), "KOVA\x00\x00\x80\x3F", 8);
    return header;
}

bool ArchiveHeader::has_signature() const {
    return std::memcmp(bytes.data(), "KOVA", 4) == 0;
}

uint32_t ArchiveHeader::stored_checksum() const {
    return get_le32(bytes, checksum_offset);
}

uint8_t ArchiveHeader::media_type() const {
    return bytes[media_type_offset];
}
uint8_t ArchiveHeader::disk_number() const {
    return bytes[disk_number_offset];
}
uint8_t ArchiveHeader::disk_count() const {
    return bytes[disk_count_offset];
}

std::string ArchiveHeader::description() const {
    return field_text(bytes, description_offset, description_field);
}

std::string ArchiveHeader::label_text() const {
    return field_text(bytes, label_text_offset, label_text_field);
}

void ArchiveHeader::set_stored_checksum(uint32_t value) {
    put_le32(bytes, checksum_offset, value);
}

void ArchiveHeader::set_media_type(uint8_t value) {
    bytes[media_type_offset] = value;
}
void ArchiveHeader::set_disk_number(uint8_t value) {
    bytes[disk_number_offset] = value;
}
void ArchiveHeader::set_disk_count(uint8_t value) {
    bytes[disk_count_offset] = value;
}

void ArchiveHeader::set_description(const std::string& text) {
    set_field_text(bytes, description_offset, description_field, text);
}

void ArchiveHeader::set_label_text(const std::string& text) {
    set_field_text(bytes, label_text_offset, label_text_field, text);
}

}  // namespace kova
