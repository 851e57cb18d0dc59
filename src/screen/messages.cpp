#include "screen/messages.h"

namespace kova {
namespace {

// Every block ends with this entry; show_block stops at it.
constexpr MessageLine end_of_block{0xFF, 0xFF, {}};

constexpr MessageLine title_bar[] = {
    {1, 1, "  Kovadisk v2.03                                                              "},
    end_of_block,
};
constexpr MessageLine status_blank[] = {
    {23, 3, "                                                             "},
    end_of_block,
};
constexpr MessageLine status_enter_esc[] = {
    {23, 3, "Enter  Esc=Cancel                                            "},
    end_of_block,
};
constexpr MessageLine status_print[] = {
    {23, 3, "Enter  Esc=Cancel  F5=Print Label                            "},
    end_of_block,
};
constexpr MessageLine status_print_page[] = {
    {23, 3, "Enter  Esc=Cancel  F5=Print Label  PgUp=Previous  PgDn=Next  "},
    end_of_block,
};
constexpr MessageLine keys_shell[] = {
    {21, 13, "Enter  Esc=Cancel  F9=DOS Shell"},
    end_of_block,
};
constexpr MessageLine keys_enter_esc[] = {
    {21, 13, "Enter  Esc=Cancel"},
    end_of_block,
};
constexpr MessageLine keys_exit[] = {
    {18, 13, "Press ESC to exit."},
    {20, 13, "Esc=Cancel"},
    end_of_block,
};
constexpr MessageLine set_labels[] = {
    {4, 8, "Project name . . . . . . . . . . . . . . . . . . ."},
    {6, 8, "Description:"},
    end_of_block,
};
constexpr MessageLine set_fields[] = {
    {4, 60, "          "},
    {7, 8, "                                                              "},
    end_of_block,
};
constexpr MessageLine transfer_menu[] = {
    {11, 13, "Choose the transfer type that you wish to perform."},
    {12, 13, " "},
    {14, 22, " All diskettes in the set        "},
    {15, 22, " Selected diskettes from the set "},
    end_of_block,
};
constexpr MessageLine media_needed[] = {
    {11, 13, "You will need to have the specified number of each"},
    {12, 13, "type(s) of preformatted media listed below:"},
    end_of_block,
};
constexpr MessageLine label_disk_offer[] = {
    {11, 13, "This KOVA archive file contains a diskette image of"},
    {12, 13, "the LASER PRINTER LABEL files.  Press ENTER if you"},
    {13, 13, "wish to download this diskette or press ESC to"},
    {14, 13, "ignore this diskette."},
    end_of_block,
};
constexpr MessageLine no_compatible_drive[] = {
    {11, 13, "You cannot download this diskette image because there"},
    {12, 13, "is not a diskette drive of a compatible type installed"},
    {13, 13, "on your system."},
    end_of_block,
};
constexpr MessageLine low_density_warning[] = {
    {11, 13, "Downloading a low density diskette in a high density"},
    {12, 13, "drive is not recommended as it may not produce a"},
    {13, 13, "reliable copy of the released master image."},
    end_of_block,
};
constexpr MessageLine drive_access_error[] = {
    {11, 13, "An error occurred while trying to access the target"},
    {12, 13, "drive.  Check to make sure that a formatted diskette"},
    {13, 13, "is in the drive and that the drive door is closed."},
    end_of_block,
};
constexpr MessageLine wrong_diskette_type[] = {
    {11, 13, "An incorrect diskette type is in the target drive."},
    {12, 13, "Replace the diskette with one of the correct type."},
    end_of_block,
};
constexpr MessageLine diskette_written_already[] = {
    {11, 13, "The diskette in the target drive was already"},
    {12, 13, "written in this run.  Replace it with the next"},
    {13, 13, "diskette and press ENTER, or press ESC to cancel."},
    end_of_block,
};
constexpr MessageLine archive_open_error[] = {
    {11, 13, "An error occurred while trying to open/create the"},
    {12, 13, "archive file.  Press ENTER to retry the operation"},
    {13, 13, "or press ESC to proceed to the next diskette."},
    end_of_block,
};
constexpr MessageLine archive_read_error[] = {
    {11, 13, "An error occurred while trying to read from the"},
    {12, 13, "archive file.  Press ENTER to retry the operation."},
    end_of_block,
};
constexpr MessageLine archive_close_error[] = {
    {11, 13, "An error occurred while trying to close the archive"},
    {12, 13, "file.  Press ENTER to retry the operation."},
    end_of_block,
};
constexpr MessageLine no_archive_files[] = {
    {12, 13, "KOVA operates only on the archive files found in the"},
    {13, 13, "current working directory.  No files were found."},
    {14, 13, "Change your drive and directory to where KOVA archive"},
    {15, 13, "files reside and try again."},
    end_of_block,
};
constexpr MessageLine checksum_error[] = {
    {12, 13, "A checksum error has occurred.  The diskette just"},
    {13, 13, "built is invalid (does not compare with the MASTER)."},
    {14, 13, "Contact your Network Support Group for assistance."},
    end_of_block,
};

}  // namespace

constexpr MessageBlock msg_title_bar{title_bar};
constexpr MessageBlock msg_status_blank{status_blank};
constexpr MessageBlock msg_status_enter_esc{status_enter_esc};
constexpr MessageBlock msg_status_print{status_print};
constexpr MessageBlock msg_status_print_page{status_print_page};
constexpr MessageBlock msg_keys_shell{keys_shell};
constexpr MessageBlock msg_keys_enter_esc{keys_enter_esc};
constexpr MessageBlock msg_keys_exit{keys_exit};
constexpr MessageBlock msg_set_labels{set_labels};
constexpr MessageBlock msg_set_fields{set_fields};
constexpr MessageBlock msg_transfer_menu{transfer_menu};
constexpr MessageBlock msg_media_needed{media_needed};
constexpr MessageBlock msg_label_disk_offer{label_disk_offer};
constexpr MessageBlock msg_no_compatible_drive{no_compatible_drive};
constexpr MessageBlock msg_low_density_warning{low_density_warning};
constexpr MessageBlock msg_drive_access_error{drive_access_error};
constexpr MessageBlock msg_wrong_diskette_type{wrong_diskette_type};
constexpr MessageBlock msg_diskette_written_already{diskette_written_already};
constexpr MessageBlock msg_archive_open_error{archive_open_error};
constexpr MessageBlock msg_archive_read_error{archive_read_error};
constexpr MessageBlock msg_archive_close_error{archive_close_error};
constexpr MessageBlock msg_no_archive_files{no_archive_files};
constexpr MessageBlock msg_checksum_error{checksum_error};

}  // namespace kova
