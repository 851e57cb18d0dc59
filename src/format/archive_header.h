#pragma once
// The 796-byte header in front of every diskette image of an archive file. It is kept as its
// bytes, since a short read must leave the bytes behind the end of the file as they were; the
// fields are decoded from the bytes little-endian where they are read.
//
//   00h  4  signature        "KOVA"
//   04h  4  version          IEEE 754 single, 1.0 (00h 00h 80h 3Fh); never read
//   08h  4  stored_checksum  image checksum of the diskette image
//   0Ch  1  media_type       1 to 7
//   0Dh  1  disk_number      counted from 1
//   0Eh  1  disk_count
//   0Fh 60  description      NUL-terminated within the field
//   4Bh 721 label_text       NUL-terminated within the field, lines separated by LF

#include <array>
#include <cstdint>
#include <string>

namespace kova {

constexpr std::size_t header_bytes = 796;
constexpr std::size_t disk_count_offset = 0x0E;
constexpr std::size_t description_offset = 0x0F;
constexpr std::size_t description_field = 60;
constexpr std::size_t label_text_offset = 0x4B;
constexpr std::size_t label_text_field = 721;

struct ArchiveHeader {
    std::array<uint8_t, header_bytes> bytes{};

    // The content a header buffer has before anything is read into it: "KOVA", version 1.0,
    // zeros elsewhere.
    static ArchiveHeader initial();

    bool has_signature() const;  // exactly "KOVA", case counts
    // The fields of the layout above, decoded from the bytes.
    uint32_t stored_checksum() const;
    uint8_t media_type() const;
    uint8_t disk_number() const;
    uint8_t disk_count() const;
    // The text up to its NUL, or the whole field when it holds no NUL: never past the field.
    std::string description() const;
    std::string label_text() const;

    // Encode a field into the bytes.
    void set_stored_checksum(uint32_t value);
    void set_media_type(uint8_t value);
    void set_disk_number(uint8_t value);
    void set_disk_count(uint8_t value);
    // The text is cut to the field less its NUL; the rest of the field is zeroed.
    void set_description(const std::string& text);
    void set_label_text(const std::string& text);
};

}  // namespace kova
