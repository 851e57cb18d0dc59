#include "services/track_stream.h"

#include <algorithm>
#include <array>

#include "format/record_decoding.h"
#include "platform/little_endian.h"
#include "run/archive_state.h"
#include "run/diskette_state.h"
#include "run/kova.h"
#include "services/archive_file.h"

namespace kova {
namespace {

// One field of a record: every byte of `destination`.
ReadOutcome read_field(Kova& kova, std::span<uint8_t> destination) {
    return read_archive_bytes(kova, kova.archive.archive_fd, destination, destination.size(),
                              ReadRetry::from_here)
        .outcome;
}

// Reads `count` bytes that are never used, a piece at a time.
ReadOutcome drop_bytes(Kova& kova, std::size_t count) {
    std::array<uint8_t, 512> dropped;
    ReadOutcome outcome = ReadOutcome::read;
    for (std::size_t left = count; left > 0 && outcome == ReadOutcome::read;) {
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
    RecordBody body = record_body(encoding[0], track_bytes);
    if (body.length_bytes > 0) {
        std::array<uint8_t, packed_length_bytes> length_field;
        if (outcome = read_field(kova, length_field); outcome != ReadOutcome::read) {
            return record_result(outcome);
        }
        body = packed_record_body(length_field);
    }

    // A record that makes the whole track is read into the track buffer itself (a fill byte
    // into its first byte), packed data into packed_buffer.
    const std::span<uint8_t> data =
        (body.replaces_track() ? std::span<uint8_t>(archive.track_buffer)
                               : std::span<uint8_t>(archive.packed_buffer))
            .first(body.data_bytes);
    outcome = read_field(kova, data);
    if (outcome == ReadOutcome::read) {
        outcome = drop_bytes(kova, body.dropped_bytes);
    }
    if (outcome == ReadOutcome::gave_up) {
        return 1;
    }
    // Packed data that met the end of the file is decoded from packed_buffer as it stands; a raw
    // track keeps what its read left, a fill byte that never came fills nothing.
    if (outcome == ReadOutcome::passed_at_end && body.replaces_track()) {
        return 0;
    }
    decode_record(body, data, std::span(archive.track_buffer).first(track_bytes));
    return 0;
}

}  // namespace kova
