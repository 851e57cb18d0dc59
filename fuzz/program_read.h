#pragma once
// An archive file read as the program reads it while it writes it as the first diskette of a
// run: open_archive, then read_track_record for two records per cylinder of the header's media
// type, the checksum over the decoded tracks, and the label image behind it whenever the file
// goes on (its header read without a test, as the label step reads it). What kovatool says of a
// file is checked against this.

#include <cstdint>
#include <optional>
#include <vector>

#include "format/checksum.h"
#include "format/media.h"
#include "fuzz/fuzz_run.h"
#include "run/archive_state.h"
#include "run/diskette_state.h"
#include "run/kova.h"
#include "services/archive_file.h"
#include "services/set_discovery.h"
#include "services/track_stream.h"

namespace kova::fuzz {

struct ProgramImage {
    std::vector<uint8_t> image;  // the decoded tracks in track order
    bool checksum_matches = false;
};

struct ProgramRead {
    std::optional<ProgramImage> data;   // nullopt: the program could not read it through
    bool label_follows = false;         // the file goes on behind the data image
    std::optional<ProgramImage> label;  // nullopt: there is none, or it could not be read through

    // Every image written and proved.
    bool good() const {
        return data && data->checksum_matches &&
               (!label_follows || (label && label->checksum_matches));
    }
};

namespace program_read_detail {

// The records behind `header`: nullopt when a read met the end of the file (the program's
// read-error dialog would come up).
inline std::optional<ProgramImage> read_image(Kova& kova, const ArchiveHeader& header,
                                              const MediaGeometry& media) {
    ProgramImage result;
    uint32_t position = 0;
    uint32_t sum = 0;
    const std::size_t track_bytes = kova.diskette.track_bytes;
    try {
        for (int record = 0; record < 2 * media.cylinders; ++record) {
            if (read_track_record(kova) != 0) {
                return std::nullopt;
            }
            std::span<const uint8_t> track =
                std::span(kova.archive.track_buffer).first(track_bytes);
            result.image.insert(result.image.end(), track.begin(), track.end());
            sum += checksum_add(position, track);
        }
    } catch (const test::ScriptExhausted&) {
        return std::nullopt;
    }
    result.checksum_matches = sum == header.stored_checksum();
    return result;
}

}  // namespace program_read_detail

inline ProgramRead read_as_program(const std::vector<uint8_t>& file) {
    ProgramRead result;
    auto run = make_run();
    Kova& kova = run->kova;
    test::TestDos& dos = run->provider.dos;
    dos.add_file("P._01", file);
    // No keys: any dialog ends the reading.
    try {
        if (open_archive(kova, "P._01") != 0) {
            return result;
        }
    } catch (const test::ScriptExhausted&) {
        return result;
    }
    const MediaGeometry* media = media_geometry(kova.archive.data_header.media_type());
    if (media == nullptr) {
        return result;
    }
    set_media(kova, static_cast<unsigned>(media - media_table.data()));
    result.data = program_read_detail::read_image(kova, kova.archive.data_header, *media);
    if (!result.data) {
        return result;
    }
    const int label_read = dos.read(kova.archive.archive_fd, kova.archive.label_header.bytes);
    result.label_follows = label_read != 0;
    if (label_read != static_cast<int>(header_bytes)) {
        return result;
    }
    result.label = program_read_detail::read_image(kova, kova.archive.label_header, *media);
    return result;
}

}  // namespace kova::fuzz
