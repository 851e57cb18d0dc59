#include "archive/track_stream.h"

#include <algorithm>
#include <array>

#include "archive/archive_file.h"
#include "archive/packed_decoder.h"
#include "archive/track_record.h"
#include "platform/little_endian.h"
#include "run/kova.h"

namespace kova {
namespace {

// One field of a record: every byte of `destination`.
ReadOutcome read_field(Kova& kova, std::span<uint8_t> destination) {
    return read_archive_bytes(kova, kova.archive.archive_fd, destination, destination.size(),
                              ReadRetry::from_here)
        .outcome;
}

// Reads `length` packed bytes into packed_buffer. A length above the buffer is malformed: the
// bytes beyond it are read and dropped, so that the next record is still found where the writer
// put it.
ReadOutcome read_packed_bytes(Kova& kova, std::size_t length) {
    std::span<uint8_t> buffer(kova.archive.packed_buffer);
    const std::size_t kept = std::min(length, buffer.size());
    ReadOutcome outcome = read_field(kova, buffer.first(kept));
    std::array<uint8_t, 512> dropped;
    for (std::size_t left = length - kept; left > 0 && outcome == ReadOutcome::read;) {
        const std::size_t piece = std::min(left, dropped.size());
        outcome = read_field(kova, std::span(dropped).first(piece));
        left -= piece;
    }
    return outcome;
}

int record_result(ReadOutcome outcome) {
    return outcome == ReadOutcome::gave_up ? 1 : 0;
}

}  // namespace

int read_track_record(Kova& kova) {
    ArchiveState& archive = kova.archive;
    std::array<uint8_t, record_prefix_bytes> prefix;
    ReadOutcome outcome = read_field(kova, prefix);
    if (outcome == ReadOutcome::gave_up) {
        return 1;
    }
    if (outcome == ReadOutcome::read) {
        archive.prefix = get_le16(prefix, 0);
    }

    // A field that could not be read because the file had ended, and that the user passed with
    // Enter, has no value to act on: the record ends there, as one of an unknown encoding does.
    std::array<uint8_t, 1> encoding;
    if (outcome = read_field(kova, encoding); outcome != ReadOutcome::read) {
        return record_result(outcome);
    }

    const std::size_t track_bytes =
        std::min<std::size_t>(kova.diskette.track_bytes, archive.track_buffer.size());
    std::span<uint8_t> track = std::span(archive.track_buffer).first(track_bytes);
    switch (encoding[0]) {
        case static_cast<uint8_t>(TrackEncoding::raw):
            return record_result(read_field(kova, track));
        case static_cast<uint8_t>(TrackEncoding::fill): {
            std::array<uint8_t, 1> fill_byte;
            if (outcome = read_field(kova, fill_byte); outcome != ReadOutcome::read) {
                return record_result(outcome);
            }
            std::fill(track.begin(), track.end(), fill_byte[0]);
            return 0;
        }
        case static_cast<uint8_t>(TrackEncoding::packed): {
            std::array<uint8_t, 2> length_bytes;
            if (outcome = read_field(kova, length_bytes); outcome != ReadOutcome::read) {
                return record_result(outcome);
            }
            const uint16_t packed_length = get_le16(length_bytes, 0);
            if (read_packed_bytes(kova, packed_length) == ReadOutcome::gave_up) {
                return 1;
            }
            const std::size_t kept =
                std::min<std::size_t>(packed_length, archive.packed_buffer.size());
            decode_packed(std::span(archive.packed_buffer).first(kept), track,
                          static_cast<uint16_t>(track_bytes));
            return 0;
        }
        default:
            // Not an error: the record ends here and the track keeps the previous bytes.
            return 0;
    }
}

}  // namespace kova
