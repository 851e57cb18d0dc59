#pragma once
// What a command found of every sector of a diskette, for the maps people look at (map_text.h,
// map_svg.h) and the per-track states of JSON that other tools draw their own maps from.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drive.h"

namespace kova::tool {

// In the order of worth: a track shows the last of the states of its sectors.
enum class SectorState : uint8_t { good, not_read, differing, unreadable };

// What the map tells of: a comparison (a good sector is identical to the archive's) or a reading
// (a good sector has been read).
enum class MapKind : uint8_t { comparison, reading };

struct SectorMap {
    MapKind kind = MapKind::comparison;
    MediumGeometry geometry{};
    std::vector<SectorState> sectors;  // one for each logical sector

    // All sectors good, for a diskette of `geometry`.
    SectorMap(MapKind map_kind, MediumGeometry medium);

    // The sector `sector` (from 1) of cylinder `cylinder` and head `head`.
    SectorState& at(uint16_t cylinder, uint16_t head, uint16_t sector);
    SectorState at(uint16_t cylinder, uint16_t head, uint16_t sector) const;
    // The worst state of the track's sectors.
    SectorState track(uint16_t cylinder, uint16_t head) const;
    std::size_t count(SectorState state) const;

  private:
    std::size_t index(uint16_t cylinder, uint16_t head, uint16_t sector) const {
        return (std::size_t{cylinder} * geometry.heads + head) * geometry.sectors_per_track +
               sector - 1;
    }
};

// The states a map of `kind` can show, best first.
std::vector<SectorState> states_of(MapKind kind);

// "identical" or "read", "not read", "differing", "unreadable".
std::string_view state_name(MapKind kind, SectorState state);

// The per-track states as a JSON array: one array per cylinder, of one state name per head
// ("not read" written "not_read"): [["identical", "identical"], ["identical", "unreadable"], ...].
std::string json_track_states(const SectorMap& map);

}  // namespace kova::tool
