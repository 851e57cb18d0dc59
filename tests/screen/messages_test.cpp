#include "screen/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kova {
namespace {

std::string blanks(int count) {
    return std::string(count, ' ');
}

struct Line {
    int row;
    int column;
    std::string text;
};

struct Block {
    const char* name;
    MessageBlock block;
    std::vector<Line> lines;
};

// Every block of the catalogue with every line, written independently of the catalogue.
TEST(MessagesTest, EveryBlockHasItsLinesAndEndsWithTheEndEntry) {
    const Block blocks[] = {
        {"msg_title_bar", msg_title_bar, {{1, 1, "  Kovadisk v2.03" + blanks(62)}}},
        {"msg_status_blank", msg_status_blank, {{23, 3, blanks(61)}}},
        {"msg_status_enter_esc", msg_status_enter_esc, {{23, 3, "Enter  Esc=Cancel" + blanks(44)}}},
        {"msg_status_print",
         msg_status_print,
         {{23, 3, "Enter  Esc=Cancel  F5=Print Label" + blanks(28)}}},
        {"msg_status_print_page",
         msg_status_print_page,
         {{23, 3, "Enter  Esc=Cancel  F5=Print Label  PgUp=Previous  PgDn=Next" + blanks(2)}}},
        {"msg_keys_shell",
         msg_keys_shell,
         {{21, 13, std::string("Enter  Esc=Cancel  F9=DOS Shell")}}},
        {"msg_keys_enter_esc", msg_keys_enter_esc, {{21, 13, std::string("Enter  Esc=Cancel")}}},
        {"msg_keys_exit",
         msg_keys_exit,
         {{18, 13, std::string("Press ESC to exit.")}, {20, 13, std::string("Esc=Cancel")}}},
        {"msg_set_labels",
         msg_set_labels,
         {{4, 8, std::string("Project name . . . . . . . . . . . . . . . . . . .")},
          {6, 8, std::string("Description:")}}},
        {"msg_set_fields", msg_set_fields, {{4, 60, blanks(10)}, {7, 8, blanks(62)}}},
        {"msg_transfer_menu",
         msg_transfer_menu,
         {{11, 13, std::string("Choose the transfer type that you wish to perform.")},
          {12, 13, std::string(" ")},
          {14, 22, " All diskettes in the set" + blanks(8)},
          {15, 22, std::string(" Selected diskettes from the set ")}}},
        {"msg_media_needed",
         msg_media_needed,
         {{11, 13, std::string("You will need to have the specified number of each")},
          {12, 13, std::string("type(s) of preformatted media listed below:")}}},
        {"msg_label_disk_offer",
         msg_label_disk_offer,
         {{11, 13, std::string("This KOVA archive file contains a diskette image of")},
          {12, 13, std::string("the LASER PRINTER LABEL files.  Press ENTER if you")},
          {13, 13, std::string("wish to download this diskette or press ESC to")},
          {14, 13, std::string("ignore this diskette.")}}},
        {"msg_no_compatible_drive",
         msg_no_compatible_drive,
         {{11, 13, std::string("You cannot download this diskette image because there")},
          {12, 13, std::string("is not a diskette drive of a compatible type installed")},
          {13, 13, std::string("on your system.")}}},
        {"msg_low_density_warning",
         msg_low_density_warning,
         {{11, 13, std::string("Downloading a low density diskette in a high density")},
          {12, 13, std::string("drive is not recommended as it may not produce a")},
          {13, 13, std::string("reliable copy of the released master image.")}}},
        {"msg_drive_access_error",
         msg_drive_access_error,
         {{11, 13, std::string("An error occurred while trying to access the target")},
          {12, 13, std::string("drive.  Check to make sure that a formatted diskette")},
          {13, 13, std::string("is in the drive and that the drive door is closed.")}}},
        {"msg_wrong_diskette_type",
         msg_wrong_diskette_type,
         {{11, 13, std::string("An incorrect diskette type is in the target drive.")},
          {12, 13, std::string("Replace the diskette with one of the correct type.")}}},
        {"msg_archive_open_error",
         msg_archive_open_error,
         {{11, 13, std::string("An error occurred while trying to open/create the")},
          {12, 13, std::string("archive file.  Press ENTER to retry the operation")},
          {13, 13, std::string("or press ESC to proceed to the next diskette.")}}},
        {"msg_archive_read_error",
         msg_archive_read_error,
         {{11, 13, std::string("An error occurred while trying to read from the")},
          {12, 13, std::string("archive file.  Press ENTER to retry the operation.")}}},
        {"msg_archive_close_error",
         msg_archive_close_error,
         {{11, 13, std::string("An error occurred while trying to close the archive")},
          {12, 13, std::string("file.  Press ENTER to retry the operation.")}}},
        {"msg_no_archive_files",
         msg_no_archive_files,
         {{12, 13, std::string("KOVA operates only on the archive files found in the")},
          {13, 13, std::string("current working directory.  No files were found.")},
          {14, 13, std::string("Change your drive and directory to where KOVA archive")},
          {15, 13, std::string("files reside and try again.")}}},
        {"msg_checksum_error",
         msg_checksum_error,
         {{12, 13, std::string("A checksum error has occurred.  The diskette just")},
          {13, 13, std::string("built is invalid (does not compare with the MASTER).")},
          {14, 13, std::string("Contact your Network Support Group for assistance.")}}},
    };
    for (const Block& b : blocks) {
        SCOPED_TRACE(b.name);
        ASSERT_EQ(b.block.size(), b.lines.size() + 1);
        for (std::size_t i = 0; i < b.lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(b.block[i].row, b.lines[i].row);
            EXPECT_EQ(b.block[i].column, b.lines[i].column);
            EXPECT_EQ(b.block[i].text, b.lines[i].text);
            // Every line fits the 80 x 25 screen and holds no control character.
            EXPECT_LE(b.lines[i].column + b.block[i].text.size(), 80u);
            for (char c : b.block[i].text) {
                EXPECT_GE(static_cast<unsigned char>(c), 0x20);
            }
        }
        EXPECT_EQ(b.block.back().row, 0xFF);
        EXPECT_EQ(b.block.back().column, 0xFF);
        EXPECT_TRUE(b.block.back().text.empty());
    }
}

TEST(MessagesTest, StatusLinesAndTitleBarFillTheirFields) {
    for (MessageBlock status :
         {msg_status_blank, msg_status_enter_esc, msg_status_print, msg_status_print_page}) {
        EXPECT_EQ(status[0].row, 23);
        EXPECT_EQ(status[0].column, 3);
        EXPECT_EQ(status[0].text.size(), 61u) << status[0].text;
    }
    EXPECT_EQ(msg_title_bar[0].text.size(), 78u);
    EXPECT_EQ(msg_set_fields[0].text.size(), 10u);
    EXPECT_EQ(msg_set_fields[1].text.size(), 62u);
    EXPECT_EQ(msg_transfer_menu[2].text.size(), 33u);
    EXPECT_EQ(msg_transfer_menu[3].text.size(), 33u);
}

}  // namespace
}  // namespace kova
