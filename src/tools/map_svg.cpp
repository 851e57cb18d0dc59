#include "tools/map_svg.h"

#include <algorithm>
#include <vector>

#include "tools/shown_text.h"

namespace kova::tool {
namespace {

// The picture's measures, in pixels: a block is as wide and as high whatever the format, its
// cells sharing out that room.
constexpr int block_width = 216;
constexpr int block_height = 480;
constexpr int margin = 20;
constexpr int label_room = 28;  // left of a block, for the cylinder numbers
constexpr int block_gap = 24;
constexpr int blocks_top = 100;

// `text` made safe to show, then fit for XML: control characters and bytes that are not UTF-8
// escaped by shown(), the XML characters as entities.
std::string xml_text(const std::string& text) {
    std::string xml;
    for (char c : shown(text)) {
        switch (c) {
            case '&':
                xml += "&amp;";
                break;
            case '<':
                xml += "&lt;";
                break;
            case '>':
                xml += "&gt;";
                break;
            case '"':
                xml += "&quot;";
                break;
            default:
                xml += c;
        }
    }
    return xml;
}

std::string text_element(int x, int y, const std::string& attributes, const std::string& text) {
    return "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"" + attributes +
           ">" + text + "</text>\n";
}

// A rectangle, with a tooltip when `tooltip` is not empty.
std::string rect(int x, int y, int width, int height, const char* fill,
                 const std::string& tooltip = "") {
    const std::string element = "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                                "\" width=\"" + std::to_string(width) + "\" height=\"" +
                                std::to_string(height) + "\" fill=\"" + fill + "\"";
    return tooltip.empty() ? element + "/>" : element + "><title>" + tooltip + "</title></rect>";
}

}  // namespace

const char* state_fill(SectorState state) {
    switch (state) {
        case SectorState::good:
            return "#2e9d48";
        case SectorState::not_read:
            return "#b0b0b0";
        case SectorState::differing:
            return "#f2b705";
        case SectorState::unreadable:
            return "#d7263d";
    }
    return "#000000";
}

std::string map_svg(const SectorMap& map, const std::string& title, const std::string& subtitle) {
    const MediumGeometry& geometry = map.geometry;
    const int cell_width = block_width / geometry.sectors_per_track;
    const int cell_height = block_height / geometry.cylinders;
    const int width_used = cell_width * geometry.sectors_per_track;
    const int block_step = label_room + width_used + block_gap;
    const int legend_top = blocks_top + cell_height * geometry.cylinders + 30;
    const int height = legend_top + 40;
    // The legend's labels, at about 7 pixels a character, the picture at least as wide.
    std::vector<std::string> labels;
    int legend_width = 0;
    for (SectorState state : states_of(map.kind)) {
        const std::size_t count = map.count(state);
        labels.push_back(std::string(state_name(map.kind, state)) + " (" + std::to_string(count) +
                         (count == 1 ? " sector)" : " sectors)"));
        legend_width += 30 + static_cast<int>(labels.back().size()) * 7;
    }
    const int width =
        std::max(2 * margin + geometry.heads * block_step - block_gap, 2 * margin + legend_width);
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
        std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
        std::to_string(width) + " " + std::to_string(height) + "\" font-family=\"sans-serif\">\n";
    svg += "<title>" + xml_text(title) + "</title>\n";
    svg += rect(0, 0, width, height, "#ffffff") + "\n";
    svg += text_element(margin, 28, " font-size=\"16\" font-weight=\"bold\"", xml_text(title));
    svg += text_element(margin, 48, " font-size=\"12\" fill=\"#555555\"", xml_text(subtitle));
    for (uint16_t head = 0; head < geometry.heads; ++head) {
        const int left = margin + head * block_step + label_room;
        svg += text_element(left, 72, " font-size=\"12\" font-weight=\"bold\"",
                            "head " + std::to_string(head));
        svg += text_element(left - 4, blocks_top - 6, " font-size=\"9\" text-anchor=\"end\"",
                            "sector");
        for (uint16_t sector = 1; sector <= geometry.sectors_per_track; ++sector) {
            if (sector == 1 || sector % 3 == 0) {
                svg +=
                    text_element(left + (sector - 1) * cell_width + cell_width / 2, blocks_top - 6,
                                 " font-size=\"9\" text-anchor=\"middle\"", std::to_string(sector));
            }
        }
        for (uint16_t cylinder = 0; cylinder < geometry.cylinders; cylinder += 10) {
            svg += text_element(left - 4, blocks_top + cylinder * cell_height + 8,
                                " font-size=\"9\" text-anchor=\"end\"", std::to_string(cylinder));
        }
        svg += "<g id=\"head-" + std::to_string(head) + "\">\n";
        for (uint16_t cylinder = 0; cylinder < geometry.cylinders; ++cylinder) {
            for (uint16_t sector = 1; sector <= geometry.sectors_per_track; ++sector) {
                const SectorState state = map.at(cylinder, head, sector);
                // A tooltip names the sector where something is wrong with it.
                const std::string tooltip = state == SectorState::good
                                                ? ""
                                                : "cylinder " + std::to_string(cylinder) +
                                                      " head " + std::to_string(head) + " sector " +
                                                      std::to_string(sector) + ": " +
                                                      std::string(state_name(map.kind, state));
                svg += rect(left + (sector - 1) * cell_width, blocks_top + cylinder * cell_height,
                            cell_width - 1, cell_height - 1, state_fill(state), tooltip) +
                       "\n";
            }
        }
        svg += "</g>\n";
    }
    svg += "<g id=\"legend\" font-size=\"12\">\n";
    int x = margin;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        svg += rect(x, legend_top, 12, 12, state_fill(states_of(map.kind)[i])) + "\n";
        svg += text_element(x + 18, legend_top + 11, "", labels[i]);
        x += 30 + static_cast<int>(labels[i].size()) * 7;
    }
    svg += "</g>\n</svg>\n";
    return svg;
}

}  // namespace kova::tool
