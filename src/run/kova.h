#pragma once
// One run of the program: its platform and the state of every subsystem. Every operation
// receives it, so each run (and each test) starts from fresh state.
//
// The state structs are held out of this header, each reached through a reference: a file
// includes the headers of the state it uses (run/diskette_state.h, screen/screen_kit.h, ...),
// so that a change to one state struct recompiles only the files that use it.

#include <cstdint>
#include <memory>

#include "platform/far_memory.h"
#include "platform/platform.h"

namespace kova {

struct FrameState;
struct ArchiveState;
struct DisketteState;
struct UiState;
struct Screen;

// Segments of the buffers that are handed to the platform by far address.
constexpr uint16_t track_buffer_segment = 0x1000;
constexpr uint16_t verify_buffer_segment = 0x1300;
constexpr uint16_t boot_buffer_segment = 0x1600;
constexpr uint16_t scratch_sector_segment = 0x1620;

struct Kova {
  private:
    struct States;
    // First, for the references below are bound to what it holds.
    std::unique_ptr<States> states_;

  public:
    // A fresh run on `platform`, with the buffers exchanged with the platform mapped at their
    // segments and abort_requested cleared.
    explicit Kova(Platform& platform);
    ~Kova();
    Kova(const Kova&) = delete;
    Kova& operator=(const Kova&) = delete;

    Platform& platform;
    FrameState& frame;
    ArchiveState& archive;
    DisketteState& diskette;
    UiState& ui;
    Screen& screen;  // the screen kit, on the platform's video and keyboard
    FarMemory far_memory;
};

}  // namespace kova
