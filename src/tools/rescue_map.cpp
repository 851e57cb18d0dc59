#include "tools/rescue_map.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "tools/shown_text.h"

namespace kova::tool {
namespace {

constexpr std::size_t sector_bytes = 512;
constexpr std::string_view status_characters = "?*/-FG+";
constexpr std::string_view block_characters = "?*/-+";

// The words of a line, without its comment: "#" at the start or behind white space begins one.
std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        if (line[at] == ' ' || line[at] == '\t' || line[at] == '\r') {
            ++at;
            continue;
        }
        if (line[at] == '#') {
            break;
        }
        const std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// An integer as C++ writes a constant: 0x... hexadecimal, 0... octal, else decimal.
std::optional<uint64_t> integer_of(std::string_view word) {
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        word.remove_prefix(2);
    } else if (word.size() > 1 && word[0] == '0') {
        base = 8;
        word.remove_prefix(1);
    }
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (word.empty() || error != std::errc() || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

// The start of a line shown in an error: "WORD ...", its first word escaped.
std::string quoted_start(std::string_view word) {
    std::string text(1, '"');
    text += shown(std::string(word));
    text += " ...\"";
    return text;
}

std::string hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

std::size_t RescueMap::sectors_read() const {
    return static_cast<std::size_t>(std::count(read.begin(), read.end(), true));
}

Status parse_rescue_map(const std::string& path, std::string_view text, std::size_t disk_bytes,
                        RescueMap& map) {
    map.read.assign(disk_bytes / sector_bytes, true);
    map.passes = 0;
    bool status_line = false;
    uint64_t end = 0;  // of the blocks so far
    std::size_t number = 1;
    auto refused = [&](const std::string& what) {
        return Status::failure(exit_refused, path + ": line " + std::to_string(number) + ": " +
                                                 what + "; not a mapfile of this diskette");
    };
    for (std::size_t at = 0; at <= text.size(); ++number) {
        const std::size_t line_end = std::min(text.find('\n', at), text.size());
        const std::vector<std::string_view> words = words_of(text.substr(at, line_end - at));
        at = line_end + 1;
        if (words.empty()) {
            continue;
        }
        if (!status_line) {
            // Mapfiles of old versions have no current_pass.
            const std::optional<uint64_t> pass =
                words.size() == 3 ? integer_of(words[2]) : std::optional<uint64_t>(1);
            if ((words.size() != 2 && words.size() != 3) || !integer_of(words[0]) ||
                words[1].size() != 1 || status_characters.find(words[1][0]) == std::string::npos ||
                !pass || *pass > 1000000) {
                return refused(quoted_start(words[0]) +
                               " is not a status line (current_pos current_status current_pass)");
            }
            map.passes = static_cast<unsigned>(*pass);
            status_line = true;
            continue;
        }
        const std::optional<uint64_t> position = words.size() == 3 ? integer_of(words[0]) : 0;
        const std::optional<uint64_t> size = words.size() == 3 ? integer_of(words[1]) : 0;
        if (words.size() != 3 || !position || !size || words[2].size() != 1 ||
            block_characters.find(words[2][0]) == std::string::npos) {
            return refused(quoted_start(words[0]) +
                           " is not a block (pos size status, status one of ?*/-+)");
        }
        if (*position != end || *size == 0 || *size > disk_bytes - std::min(end, disk_bytes)) {
            return refused(*position != end
                               ? "the block at " + hex(*position) +
                                     " does not begin where the one before it ends, at " + hex(end)
                               : "the block at " + hex(*position) + " of " + hex(*size) +
                                     " bytes goes past the end of the diskette, at " +
                                     hex(disk_bytes));
        }
        if (words[2][0] != '+') {
            std::fill(map.read.begin() + static_cast<long>(*position / sector_bytes),
                      map.read.begin() +
                          static_cast<long>((*position + *size + sector_bytes - 1) / sector_bytes),
                      false);
        }
        end = *position + *size;
    }
    if (!status_line || end != disk_bytes) {
        return Status::failure(exit_refused, path +
                                                 (!status_line ? ": no status line"
                                                               : ": its blocks end at " + hex(end) +
                                                                     ", but the diskette has " +
                                                                     hex(disk_bytes) + " bytes") +
                                                 "; not a mapfile of this diskette");
    }
    return Status::good();
}

std::string rescue_map_text(const RescueMap& map, const std::string& command_line,
                            const std::string& started, const std::string& now) {
    const std::size_t missing = map.read.size() - map.sectors_read();
    std::string text = "# Mapfile. Created by kovatool " KOVA_VERSION "\n";
    text += "# Command line: " + shown(command_line) + "\n";
    text += "# Start time:   " + started + "\n";
    text += "# Current time: " + now + "\n";
    text += missing == 0
                ? "# Finished: every sector read\n"
                : "# " + std::to_string(missing) + (missing == 1 ? " sector" : " sectors") +
                      " not read; the next pass reads them again\n";
    text += "# current_pos  current_status  current_pass\n";
    text += hex(0) + "     " + (missing == 0 ? "+" : "-") + "               " +
            std::to_string(map.passes) + "\n";
    text += "#      pos        size  status\n";
    for (std::size_t first = 0; first < map.read.size();) {
        std::size_t last = first;
        while (last + 1 < map.read.size() && map.read[last + 1] == map.read[first]) {
            ++last;
        }
        text += hex(first * sector_bytes) + "  " + hex((last - first + 1) * sector_bytes) + "  " +
                (map.read[first] ? "+" : "-") + "\n";
        first = last + 1;
    }
    return text;
}

}  // namespace kova::tool
