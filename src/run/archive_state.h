#pragma once
// The state of the archive subsystem for one run.

#include <array>
#include <cstdint>
#include <string>

#include "format/archive_header.h"
#include "format/track_record.h"
#include "platform/dos.h"

namespace kova {

struct ArchiveState {
    ArchiveHeader data_header = ArchiveHeader::initial();
    ArchiveHeader label_header = ArchiveHeader::initial();
    // The base name of the set as the search found it; kept whole when longer than eight
    // characters, since the set's other files are named with it.
    std::string set_name;
    uint16_t single_disk_number = 0;
    FileHandle archive_fd = no_file;

    std::array<uint8_t, max_track_bytes> track_buffer{};
    std::array<uint8_t, max_packed_bytes> packed_buffer{};
    uint16_t prefix = 0;  // of the record read last; never interpreted
};

}  // namespace kova
