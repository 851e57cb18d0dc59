#pragma once
// Every fixed text of the screens, as message blocks: lines with their row and column.

#include <cstdint>
#include <span>
#include <string_view>

namespace kova {

struct MessageLine {
    uint8_t row;  // FFh ends a block
    uint8_t column;
    std::string_view text;
};
using MessageBlock = std::span<const MessageLine>;

extern const MessageBlock msg_title_bar;
extern const MessageBlock msg_status_blank;
extern const MessageBlock msg_status_enter_esc;
extern const MessageBlock msg_status_print;
extern const MessageBlock msg_status_print_page;
extern const MessageBlock msg_keys_shell;
extern const MessageBlock msg_keys_enter_esc;
extern const MessageBlock msg_keys_exit;
extern const MessageBlock msg_set_labels;
extern const MessageBlock msg_set_fields;
extern const MessageBlock msg_transfer_menu;
extern const MessageBlock msg_media_needed;
extern const MessageBlock msg_label_disk_offer;
extern const MessageBlock msg_no_compatible_drive;
extern const MessageBlock msg_low_density_warning;
extern const MessageBlock msg_drive_access_error;
extern const MessageBlock msg_wrong_diskette_type;
// A diskette that this run wrote already is in the drive.
extern const MessageBlock msg_diskette_written_already;
extern const MessageBlock msg_archive_open_error;
extern const MessageBlock msg_archive_read_error;
extern const MessageBlock msg_archive_close_error;
extern const MessageBlock msg_no_archive_files;
extern const MessageBlock msg_checksum_error;

}  // namespace kova
