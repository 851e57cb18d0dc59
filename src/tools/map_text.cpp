#include "tools/map_text.h"

#include <cstdlib>
#include <cstring>
#include <optional>

namespace kova::tool {
namespace {

// Black on green, black on yellow, bright white on red, black on light grey.
const char* state_colour(SectorState state) {
    switch (state) {
        case SectorState::good:
            return "\x1b[30;42m";
        case SectorState::not_read:
            return "\x1b[30;47m";
        case SectorState::differing:
            return "\x1b[30;43m";
        case SectorState::unreadable:
            return "\x1b[1;97;41m";
    }
    return "";
}

constexpr const char* colour_reset = "\x1b[0m";

}  // namespace

char state_character(SectorState state) {
    switch (state) {
        case SectorState::good:
            return '.';
        case SectorState::not_read:
            return '?';
        case SectorState::differing:
            return 'D';
        case SectorState::unreadable:
            return 'X';
    }
    return ' ';
}

std::string map_text(const SectorMap& map, bool colour) {
    const MediumGeometry& geometry = map.geometry;
    std::string text = geometry.heads == 1 ? "One cell per cylinder, head 0:\n"
                                           : "One cell per cylinder, head 0 above head 1:\n";
    std::string scale(geometry.cylinders, ' ');
    for (uint16_t cylinder = 0; cylinder < geometry.cylinders; cylinder += 10) {
        const std::string number = std::to_string(cylinder);
        scale.replace(cylinder, number.size(), number);
    }
    scale.resize(scale.find_last_not_of(' ') + 1);
    text += scale + "\n";
    for (uint16_t head = 0; head < geometry.heads; ++head) {
        std::optional<SectorState> drawn;
        for (uint16_t cylinder = 0; cylinder < geometry.cylinders; ++cylinder) {
            const SectorState state = map.track(cylinder, head);
            if (colour && drawn != state) {
                text += state_colour(state);
                drawn = state;
            }
            text += state_character(state);
        }
        text += colour ? std::string(colour_reset) + "\n" : "\n";
    }
    std::string legend;
    for (SectorState state : states_of(map.kind)) {
        legend += legend.empty() ? "" : "   ";
        legend += colour
                      ? state_colour(state) + std::string(1, state_character(state)) + colour_reset
                      : std::string(1, state_character(state));
        legend += ' ';
        legend += state_name(map.kind, state);
    }
    return text + legend + "\n";
}

bool terminal_shows_colour() {
    const char* no_colour = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    return (no_colour == nullptr || *no_colour == '\0') && term != nullptr && *term != '\0' &&
           std::strcmp(term, "dumb") != 0;
}

}  // namespace kova::tool
