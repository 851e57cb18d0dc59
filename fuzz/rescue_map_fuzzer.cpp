// The mapfile reader of kovatool read over arbitrary text, for a diskette of each of the seven
// sizes.
//
// Input: the size (its first byte, of the seven formats in turn), then the mapfile's text.
//
// A map accepted has one flag for every sector of the diskette; written again it reads back the
// same, so that a later pass reads exactly what the map said was missing.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "tools/disk_formats.h"
#include "tools/rescue_map.h"

using kova::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kova::fuzz::FuzzInput input(data, size);
    const auto formats = kova::tool::disk_formats();
    const std::size_t disk_bytes = formats[input.byte() % formats.size()].image_bytes;
    const std::span<const uint8_t> rest = input.bytes(size);
    const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());

    kova::tool::RescueMap map;
    if (!kova::tool::parse_rescue_map("map", text, disk_bytes, map).ok()) {
        return 0;
    }
    require(map.read.size() == disk_bytes / 512);
    kova::tool::RescueMap again;
    require(kova::tool::parse_rescue_map(
                "map", kova::tool::rescue_map_text(map, "kovatool read", "then", "now"), disk_bytes,
                again)
                .ok());
    require(again.read == map.read && again.passes == map.passes);
    return 0;
}
