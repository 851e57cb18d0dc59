#include "run/kova.h"

#include "run/archive_state.h"
#include "run/diskette_state.h"
#include "run/frame_state.h"
#include "run/ui_state.h"
#include "screen/screen_kit.h"

namespace kova {

struct Kova::States {
    explicit States(Platform& platform) : screen(platform.video, platform.keyboard) {}

    FrameState frame;
    ArchiveState archive;
    DisketteState diskette;
    UiState ui;
    Screen screen;
};

Kova::Kova(Platform& platform_services)
    : states_(std::make_unique<States>(platform_services)),
      platform(platform_services),
      frame(states_->frame),
      archive(states_->archive),
      diskette(states_->diskette),
      ui(states_->ui),
      screen(states_->screen) {
    abort_requested = 0;
    far_memory.map(track_buffer_segment, archive.track_buffer);
    far_memory.map(verify_buffer_segment, diskette.verify_buffer);
    far_memory.map(boot_buffer_segment, diskette.boot_buffer);
    far_memory.map(scratch_sector_segment, diskette.scratch_sector);
}

Kova::~Kova() = default;

}  // namespace kova
