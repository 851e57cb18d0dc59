#include "format/archive_header.h"

#include <gtest/gtest.h>

#include <string>

namespace kova {
namespace {

TEST(ArchiveHeaderTest, InitialHoldsSignatureAndVersionAndZerosElsewhere) {
    ArchiveHeader header = ArchiveHeader::initial();
    const uint8_t front[] = {'K', 'O', 'V', 'A', 0x00, 0x00, 0x80, 0x3F};
    for (std::size_t i = 0; i < header_bytes; ++i) {
        EXPECT_EQ(header.bytes[i], i < 8 ? front[i] : 0) << i;
    }
    EXPECT_TRUE(header.has_signature());
}

TEST(ArchiveHeaderTest, FieldsAreDecodedLittleEndianAtTheirOffsets) {
    ArchiveHeader header;
    header.bytes[0x08] = 0x78;
    header.bytes[0x09] = 0x56;
    header.bytes[0x0A] = 0x34;
    header.bytes[0x0B] = 0x12;
    header.bytes[0x0C] = 7;
    header.bytes[0x0D] = 2;
    header.bytes[0x0E] = 0xFF;
    header.bytes[0x0F] = 'D';
    header.bytes[0x4B] = 'L';
    header.bytes[0x4C] = '\n';
    header.bytes[0x4D] = 'M';
    EXPECT_EQ(header.stored_checksum(), 0x12345678u);
    EXPECT_EQ(header.media_type(), 7);
    EXPECT_EQ(header.disk_number(), 2);
    EXPECT_EQ(header.disk_count(), 255);
    EXPECT_EQ(header.description(), "D");
    EXPECT_EQ(header.label_text(), "L\nM");

    ArchiveHeader written;
    written.set_stored_checksum(0x12345678);
    written.set_media_type(7);
    written.set_disk_number(2);
    written.set_disk_count(0xFF);
    written.set_description("D");
    written.set_label_text("L\nM");
    EXPECT_EQ(written.bytes, header.bytes);
}

TEST(ArchiveHeaderTest, SignatureMustBeExactlyKovaInUpperCase) {
    for (const char* signature : {"kova", "KOVa", "KOV\0", "XOVA"}) {
        ArchiveHeader header = ArchiveHeader::initial();
        std::copy_n(signature, 4, header.bytes.begin());
        EXPECT_FALSE(header.has_signature()) << signature;
    }
}

// A header from outside whose text fields hold no NUL: the text ends with its field and never
// takes in the bytes of the next field or of whatever follows the header.
TEST(ArchiveHeaderTest, TextWithoutNulEndsWithItsField) {
    ArchiveHeader header;
    header.bytes.fill('x');
    EXPECT_EQ(header.description(), std::string(description_field, 'x'));
    EXPECT_EQ(header.label_text(), std::string(label_text_field, 'x'));
    EXPECT_EQ(label_text_offset + label_text_field, header_bytes);
    EXPECT_EQ(description_offset + description_field, label_text_offset);
}

TEST(ArchiveHeaderTest, SetTextCutsToTheFieldLessItsNul) {
    ArchiveHeader header;
    header.bytes.fill(0xEE);
    header.set_description(std::string(100, 'd'));
    header.set_label_text("short");
    EXPECT_EQ(header.description(), std::string(description_field - 1, 'd'));
    EXPECT_EQ(header.bytes[description_offset + description_field - 1], 0);
    EXPECT_EQ(header.label_text(), "short");
    for (std::size_t i = label_text_offset + 5; i < header_bytes; ++i) {
        ASSERT_EQ(header.bytes[i], 0) << i;
    }
    EXPECT_EQ(header.bytes[description_offset - 1], 0xEE);  // the field before is untouched
}

}  // namespace
}  // namespace kova
