#pragma once
// The program frame's state for one run: the option flags, the name buffer, the drive letter and
// what start-up took over.

#include <array>
#include <csignal>
#include <cstdint>
#include <string>

#include "platform/dos.h"
#include "run/ending_note.h"

namespace kova {

constexpr uint8_t flag_on = 0xFF;
constexpr uint8_t flag_off = 0x00;

// Set by the break handler only, so it must be reachable from a signal handler: the one mutable
// global of the program. Cleared when a run starts.
extern volatile std::sig_atomic_t abort_requested;

struct FrameState {
    uint8_t single_file_mode = flag_off;
    uint8_t labels_too = flag_off;
    uint8_t labels_only = flag_off;
    char target_drive_letter = 'A';
    // The /F: name, or the name the set loop builds; a string, so a long name is kept whole.
    std::string archive_path;
    uint8_t saved_break_flag = 0;
    std::array<InterruptHandler, 3> kept_vectors{};  // INT 1Bh, 23h, 24h as found at start
    uint8_t retry_disk = flag_off;
    // On once a diskette of the set was passed over (its archive file given up) or was done
    // without holding its image: the run then cannot end as complete.
    uint8_t set_incomplete = flag_off;
    // Why the run may end without its screens saying so.
    EndingNote ending;
};

}  // namespace kova
