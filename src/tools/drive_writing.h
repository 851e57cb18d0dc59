#pragma once
// Writing a diskette image onto the diskette in a drive, with proof: every track is written, put
// on the medium (the drive's caches flushed), read back from the medium and compared byte for
// byte; a track that cannot be written, cannot be read back or reads back different is written
// again, up to its retries.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/drive.h"
#include "tools/tool_output.h"

namespace kova::tool {

// How the last attempt at a track failed.
enum class TrackFailure { not_written, not_read_back, read_back_different };

struct FailedTrack {
    uint16_t cylinder = 0;
    uint16_t head = 0;
    TrackFailure failure = TrackFailure::not_written;
    std::size_t bytes_differing = 0;  // for read_back_different
};

struct DriveWrite {
    std::size_t tracks = 0;          // of the diskette
    std::size_t tracks_proved = 0;   // read back identical, from the first on
    std::size_t tracks_written = 0;  // writes the drive took, proved or not
    bool touched = false;            // a write was asked of the drive
    std::optional<FailedTrack> failed;
    bool put_on_medium = true;  // the last flush, after every track, did not fail
    bool interrupted = false;   // stopped between two tracks

    bool proved() const {
        return !failed && put_on_medium && !interrupted && tracks_proved == tracks;
    }
};

// "cylinder 12 head 1 cannot be written", "... reads back with 3 bytes different".
std::string failed_track_text(const FailedTrack& track);

// Writes `image`, the diskette image of the drive's medium, track by track, each track in one
// request, tried `retries` more times when it fails; stops at a track that fails every attempt,
// and between two tracks when interrupted. Draws its progress (cylinder and head, tracks left)
// on the error stream when that is a terminal, and clears it when it returns.
void write_drive(Drive& drive, std::span<const uint8_t> image, unsigned retries, ToolOutput& output,
                 DriveWrite& result);

}  // namespace kova::tool
