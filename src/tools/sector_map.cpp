#include "tools/sector_map.h"

#include <algorithm>

namespace kova::tool {

SectorMap::SectorMap(MapKind map_kind, MediumGeometry medium)
    : kind(map_kind), geometry(medium), sectors(medium.total_sectors(), SectorState::good) {}

SectorState& SectorMap::at(uint16_t cylinder, uint16_t head, uint16_t sector) {
    return sectors[index(cylinder, head, sector)];
}

SectorState SectorMap::at(uint16_t cylinder, uint16_t head, uint16_t sector) const {
    return sectors[index(cylinder, head, sector)];
}

SectorState SectorMap::track(uint16_t cylinder, uint16_t head) const {
    SectorState worst = SectorState::good;
    for (uint16_t sector = 1; sector <= geometry.sectors_per_track; ++sector) {
        worst = std::max(worst, at(cylinder, head, sector));
    }
    return worst;
}

std::size_t SectorMap::count(SectorState state) const {
    return static_cast<std::size_t>(std::count(sectors.begin(), sectors.end(), state));
}

std::vector<SectorState> states_of(MapKind kind) {
    if (kind == MapKind::comparison) {
        return {SectorState::good, SectorState::differing, SectorState::unreadable};
    }
    return {SectorState::good, SectorState::not_read, SectorState::unreadable};
}

std::string_view state_name(MapKind kind, SectorState state) {
    switch (state) {
        case SectorState::good:
            return kind == MapKind::comparison ? "identical" : "read";
        case SectorState::not_read:
            return "not read";
        case SectorState::differing:
            return "differing";
        case SectorState::unreadable:
            return "unreadable";
    }
    return "";
}

std::string json_track_states(const SectorMap& map) {
    std::string json = "[";
    for (uint16_t cylinder = 0; cylinder < map.geometry.cylinders; ++cylinder) {
        json += cylinder == 0 ? "[" : ", [";
        for (uint16_t head = 0; head < map.geometry.heads; ++head) {
            std::string name(state_name(map.kind, map.track(cylinder, head)));
            std::replace(name.begin(), name.end(), ' ', '_');
            json += (head == 0 ? "\"" : ", \"") + name + "\"";
        }
        json += "]";
    }
    return json + "]";
}

}  // namespace kova::tool
