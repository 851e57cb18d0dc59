#include <algorithm>
#include <iterator>
#include <memory>

#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/disk_formats.h"
#include "tools/drive_input.h"
#include "tools/drive_reading.h"
#include "tools/file_access.h"
#include "tools/file_transaction.h"
#include "tools/json_text.h"
#include "tools/local_time.h"
#include "tools/map_output.h"
#include "tools/rescue_map.h"
#include "tools/standard_output.h"

namespace kova::tool {
namespace {

constexpr const char* help =
    "Usage: kovatool read [OPTIONS] DRIVE -o IMAGE\n"
    "Reads the diskette in DRIVE (a block device: /dev/fd0, a USB floppy drive /dev/sdX, a loop\n"
    "device; or a diskette image file) into IMAGE, a full-size image file, track by track: a\n"
    "track that cannot be read is read again, then sector by sector, and every sector that\n"
    "cannot be read is named and left as zeros. With --map, the map of what has been read is\n"
    "kept in MAP, in the mapfile format of GNU ddrescue (ddrescuelog reads it); run again with\n"
    "the same IMAGE and MAP, it reads only the sectors still missing and fills them in. The\n"
    "exit code is 0 when every sector has been read, 4 when some are still missing.\n"
    "\n"
    "  -o, --output=IMAGE  the image file (- for standard output, without --map)\n"
    "      --map=MAP       keep the map of the sectors read in MAP, for later passes\n"
    "      --retries=N     read a track that cannot be read N more times (default 3), then\n"
    "                      sector by sector\n"
    "      --force         replace an IMAGE that exists already, when MAP tells of no pass\n"
    "      --map-view      draw the map of the diskette under the report also when standard\n"
    "                      output is not a terminal\n"
    "      --svg=FILE      draw the map of the diskette's sectors as an SVG picture in FILE\n"
    "      --json          machine-readable output: one JSON object\n"
    "  -q, --quiet         report nothing but errors\n"
    "\n"
    "IMAGE, MAP and FILE are made whole or not at all: a pass that is interrupted or fails\n"
    "leaves the files of the pass before as they were. A single-sided diskette (160K, 180K) is\n"
    "read on head 0 only, and its image holds those tracks.\n";

constexpr OptionSpec options[] = {
    {"output", true, 'o'}, {"map", true}, {"retries", true}, {"force", false},
    {"map-view", false},   {"svg", true}, {"json", false},   {"quiet", false, 'q'},
};

Status usage(const std::string& what) {
    return Status::failure(exit_usage, what + " (see kovatool read --help)");
}

// No map of a diskette is read beyond this: one of 1.44M whose every sector is a block of its
// own takes about 90 kbytes.
constexpr std::size_t largest_map_file = 1 << 20;

// "kovatool read --map=disk.map --output=disk.img /dev/fd0", for the map's heading.
std::string command_line(const ParsedArguments& parsed) {
    std::string line = "kovatool read";
    for (const auto& given : parsed.options) {
        const std::string& name = given.first;
        const bool takes_value = std::any_of(
            std::begin(options), std::end(options),
            [&](const OptionSpec& option) { return option.name == name && option.takes_value; });
        for (const std::string& value : given.second) {
            line += " --" + name + (takes_value ? "=" + value : "");
        }
    }
    for (const std::string& operand : parsed.operands) {
        line += " " + operand;
    }
    return line;
}

struct Reading {
    std::string drive;
    std::string image;
    std::string map_path;
    const DiskFormat* format = nullptr;
    bool later_pass = false;
    std::size_t sectors_wanted = 0;  // by this pass
    RescueMap map;
    DriveRead read;
};

// The image and the map of the passes before, when MAP is there; `reading.later_pass` then.
Status take_earlier_pass(Reading& reading) {
    if (reading.map_path.empty() || !path_exists(reading.map_path)) {
        return Status::good();
    }
    reading.later_pass = true;
    const std::size_t disk_bytes = std::size_t{reading.read.geometry.total_sectors()} * 512;
    std::vector<uint8_t> text;
    Status status = read_whole_file(reading.map_path, text, largest_map_file,
                                    ", larger than any map of a diskette");
    if (status.ok()) {
        status = parse_rescue_map(
            reading.map_path,
            std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), disk_bytes,
            reading.map);
    }
    if (status.ok() && !path_exists(reading.image)) {
        status =
            Status::failure(exit_file_error, reading.image + ": missing, but " + reading.map_path +
                                                 " tells of a pass into it");
    }
    if (status.ok()) {
        status = read_whole_file(reading.image, reading.read.image, largest_image_bytes,
                                 not_an_image_size());
    }
    if (status.ok() && reading.read.image.size() != disk_bytes) {
        status = Status::failure(exit_refused, reading.image + ": " +
                                                   std::to_string(reading.read.image.size()) +
                                                   " bytes, but the diskette in " + reading.drive +
                                                   " holds " + std::to_string(disk_bytes));
    }
    return status;
}

// The map of the diskette as this pass leaves it.
SectorMap sector_map_of(const Reading& reading) {
    SectorMap map(MapKind::reading, reading.read.geometry);
    for (std::size_t sector = 0; sector < reading.map.read.size(); ++sector) {
        if (!reading.map.read[sector]) {
            map.sectors[sector] = SectorState::unreadable;
        }
    }
    return map;
}

std::string summary(const Reading& reading) {
    const std::size_t total = reading.map.read.size();
    const std::size_t missing = total - reading.map.sectors_read();
    std::string line =
        reading.drive + " into " + reading.image + " (" + std::string(reading.format->name) + ")";
    if (reading.later_pass && reading.sectors_wanted == 0) {
        line += ": nothing left to read; ";
    } else if (reading.later_pass) {
        line += ", pass " + std::to_string(reading.map.passes) + ": " +
                sector_count(reading.sectors_wanted) + " to read, " +
                std::to_string(reading.sectors_wanted - reading.read.unreadable.size()) + " read; ";
    } else {
        line += ": ";
    }
    return line + std::to_string(total - missing) + " of " + sector_count(total) + " read" +
           (missing == 0 ? "" : ", " + std::to_string(missing) + " cannot be read");
}

void write_json(std::ostream& out, const Reading& reading, const SectorMap& map) {
    out << "{" << json_name_member("drive", reading.drive) << ", "
        << json_name_member("image", reading.image)
        << ", \"map\": " << (reading.map_path.empty() ? "null" : json_string(reading.map_path))
        << ", \"format\": " << json_string(reading.format->name)
        << ", \"pass\": " << reading.map.passes << ", \"sectors\": " << reading.map.read.size()
        << ", \"sectors_to_read\": " << reading.sectors_wanted
        << ", \"sectors_read\": " << reading.map.sectors_read() << ", \"unreadable\": [";
    const char* separator = "";
    for (const SectorPlace& place : reading.read.unreadable) {
        out << separator << "{\"cylinder\": " << place.cylinder << ", \"head\": " << place.head
            << ", \"sector\": " << place.sector << "}";
        separator = ", ";
    }
    out << "], \"track_states\": " << json_track_states(map)
        << ", \"complete\": " << (reading.read.unreadable.empty() ? "true" : "false") << "}\n";
}

Status read_diskette(const ParsedArguments& parsed, ToolOutput& output) {
    if (parsed.operands.size() != 1) {
        return usage(parsed.operands.empty() ? "no drive given" : "one drive at a time");
    }
    if (!parsed.has("output")) {
        return usage("-o IMAGE is needed");
    }
    Reading reading;
    reading.drive = parsed.operands[0];
    reading.image = parsed.value("output");
    reading.map_path = parsed.value("map");
    const bool to_output = reading.image == standard_stream;
    if (to_output && parsed.has("map")) {
        return usage("an image on standard output cannot be read into again: give -o IMAGE");
    }
    if (reading.map_path == standard_stream || reading.map_path == reading.image) {
        return usage("--map needs a file of its own");
    }
    unsigned retries = default_retries;
    Status status = parse_retries(parsed, retries);
    std::unique_ptr<Drive> drive;
    if (status.ok()) {
        status = open_diskette(output, reading.drive, DriveUse::reading, drive);
    }
    if (!status.ok()) {
        return status;
    }
    reading.read.geometry = *drive->medium();
    if (status = known_format(reading.drive, reading.read.geometry, reading.format); !status.ok()) {
        return status;
    }
    if (status = take_earlier_pass(reading); !status.ok()) {
        return status;
    }
    // A later pass replaces the files of the one before; a first one replaces none unasked.
    FileTransaction files(reading.later_pass || parsed.has("force"));
    for (const std::string& path : {to_output ? std::string() : reading.image, reading.map_path}) {
        if (!path.empty() && !reading.later_pass) {
            if (status = files.check_free(path); !status.ok()) {
                return status;
            }
        }
    }
    if (parsed.has("svg")) {
        if (status = check_picture_path(files, parsed.value("svg")); !status.ok()) {
            return status;
        }
    }
    const std::string started = local_time_now();
    if (reading.later_pass) {
        std::vector<bool> wanted(reading.map.read.size());
        for (std::size_t sector = 0; sector < wanted.size(); ++sector) {
            wanted[sector] = !reading.map.read[sector];
            reading.sectors_wanted += wanted[sector];
        }
        status = read_sectors_again(*drive, retries, wanted, output, reading.read);
    } else {
        status = read_drive(*drive, retries, output, reading.read);
        reading.sectors_wanted = reading.read.geometry.total_sectors();
        reading.map.read.assign(reading.sectors_wanted, false);
        if (status.ok()) {
            status = check_something_read(reading.drive, reading.read);
        }
    }
    if (!status.ok()) {
        return status;
    }
    if (reading.sectors_wanted > 0) {
        ++reading.map.passes;
    }
    // The map as this pass leaves it: every sector read, before or now, but those that still
    // cannot be.
    const uint16_t per_track = reading.read.geometry.sectors_per_track;
    std::fill(reading.map.read.begin(), reading.map.read.end(), true);
    for (const SectorPlace& place : reading.read.unreadable) {
        const std::size_t track =
            std::size_t{place.cylinder} * reading.read.geometry.heads + place.head;
        reading.map.read[track * per_track + place.sector - 1] = false;
    }
    const SectorMap map = sector_map_of(reading);

    if (reading.sectors_wanted > 0) {
        status = to_output ? write_standard_output(output, reading.read.image)
                           : files.add(reading.image, reading.read.image);
        if (status.ok() && !reading.map_path.empty()) {
            const std::string text =
                rescue_map_text(reading.map, command_line(parsed), started, local_time_now());
            status = files.add(reading.map_path,
                               std::span<const uint8_t>(
                                   reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        }
    }
    if (status.ok() && parsed.has("svg")) {
        status = add_map_picture(files, parsed.value("svg"), map,
                                 reading.drive + " read into " + reading.image);
    }
    if (status.ok()) {
        status = files.commit();
    }
    if (!status.ok()) {
        return status;
    }
    for (const SectorPlace& place : reading.read.unreadable) {
        output.error(reading.drive + ": " + sector_name(place) + " cannot be read");
    }
    if (!output.quiet && parsed.has("json")) {
        write_json(to_output ? output.err : output.out, reading, map);
    } else if (!output.quiet) {
        // Beside the errors, the line gets the command in front of it all the same.
        report_beside(output, to_output,
                      to_output ? summary(reading) : "kovatool read: " + summary(reading));
        draw_map(output, map, parsed.has("map-view"), to_output);
    }
    // Every sector that cannot be read is named already.
    return reading.map.sectors_read() == reading.map.read.size()
               ? Status::good()
               : Status::failure(exit_file_error, "");
}

}  // namespace

int read_command(std::span<const std::string> arguments, ToolOutput& output) {
    return run_command(arguments, options, "kovatool read", help, output, read_diskette);
}

}  // namespace kova::tool
