#include "run/diskette_state.h"

namespace kova {

DisketteState::DisketteState() {
    // The track layout lists sectors 1 to 18 of 512 bytes; only its count is ever changed.
    for (int sector = 1; sector <= 18; ++sector) {
        std::size_t entry = device_params_layout_entries + (sector - 1) * 4;
        device_params[entry] = static_cast<uint8_t>(sector);
        device_params[entry + 2] = sector_bytes & 0xFF;
        device_params[entry + 3] = sector_bytes >> 8;
    }
}

}  // namespace kova
