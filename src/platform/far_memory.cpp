#include "platform/far_memory.h"

#include <algorithm>

namespace kova {

void FarMemory::map(uint16_t segment, std::span<uint8_t> bytes) {
    auto found = std::find_if(regions_.begin(), regions_.end(),
                              [segment](const Region& r) { return r.segment == segment; });
    if (found != regions_.end()) {
        found->bytes = bytes;
    } else {
        regions_.push_back({segment, bytes});
    }
}

std::span<uint8_t> FarMemory::resolve(FarAddress address, std::size_t length) const {
    for (const Region& region : regions_) {
        if (region.segment != address.segment) {
            continue;
        }
        if (address.offset > region.bytes.size() || length > region.bytes.size() - address.offset) {
            return {};
        }
        return region.bytes.subspan(address.offset, length);
    }
    return {};
}

}  // namespace kova
