#pragma once
// One run of the program: its platform and the state of every subsystem. Every operation
// receives it, so each run (and each test) starts from fresh state.

#include "platform/far_memory.h"
#include "platform/platform.h"
#include "run/archive_state.h"
#include "run/diskette_state.h"
#include "run/frame_state.h"
#include "run/ui_state.h"

namespace kova {

// Segments of the buffers that are handed to the platform by far address.
constexpr uint16_t track_buffer_segment = 0x1000;
constexpr uint16_t verify_buffer_segment = 0x1300;
constexpr uint16_t boot_buffer_segment = 0x1600;
constexpr uint16_t scratch_sector_segment = 0x1620;

struct Kova {
    // A fresh run on `platform`, with the buffers exchanged with the platform mapped at their
    // segments and abort_requested cleared.
    explicit Kova(Platform& platform);
    Kova(const Kova&) = delete;
    Kova& operator=(const Kova&) = delete;

    Platform& platform;
    FrameState frame;
    ArchiveState archive;
    DisketteState diskette;
    UiState ui;
    FarMemory far_memory;
};

}  // namespace kova
