#include "services/set_discovery.h"

#include "format/archive_names.h"
#include "run/archive_state.h"
#include "run/frame_state.h"
#include "run/kova.h"
#include "services/archive_file.h"

namespace kova {
namespace {

// Normal, read-only, hidden, system and archive files.
constexpr uint8_t search_attributes = 0x27;

}  // namespace

int find_archive_set(Kova& kova) {
    Dos& dos = kova.platform.dos;
    bool single_file = kova.frame.single_file_mode != flag_off;
    std::string pattern = single_file ? kova.frame.archive_path : std::string(archive_pattern);
    std::optional<std::string> found = dos.find_first(pattern, search_attributes);
    if (!found) {
        return 1;
    }
    // The search gives the bare name: in single-file mode the file is opened under the path as
    // typed, which may name another directory.
    std::optional<FileHandle> file = dos.open_read(single_file ? kova.frame.archive_path : *found);
    if (!file) {
        return 1;
    }
    NameParts parts = split_file_name(*found);
    kova.archive.set_name = parts.base;
    kova.archive.single_disk_number = disk_number_from_extension(parts.extension);
    // The signature is not tested here: the diskette loop opens the file again with
    // open_archive. A file that cannot be read, or that ends before its disk count, counts as
    // not found, since the initial header would otherwise stand in as a set of no diskettes that
    // is "complete" at once.
    const int count = read_header(dos, *file, kova.archive.data_header);
    dos.close(*file);
    return count < static_cast<int>(disk_count_offset) + 1 ? 1 : 0;
}

int peek_header(Kova& kova, unsigned number) {
    Dos& dos = kova.platform.dos;
    std::optional<FileHandle> file =
        dos.open_read(archive_file_name(kova.archive.set_name, number));
    if (!file) {
        return 1;
    }
    read_header(dos, *file, kova.archive.data_header);
    dos.close(*file);
    return 0;
}

}  // namespace kova
