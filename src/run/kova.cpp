#include "run/kova.h"

namespace kova {

Kova::Kova(Platform& platform_services) : platform(platform_services) {
    abort_requested = 0;
    far_memory.map(track_buffer_segment, archive.track_buffer);
    far_memory.map(verify_buffer_segment, diskette.verify_buffer);
    far_memory.map(boot_buffer_segment, diskette.boot_buffer);
    far_memory.map(scratch_sector_segment, diskette.scratch_sector);
}

}  // namespace kova
