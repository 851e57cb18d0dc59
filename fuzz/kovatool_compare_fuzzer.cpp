// `kovatool compare` of an arbitrary archive file with the diskette the program writes of it,
// in a drive whose sectors may fail.
//
// Input: flags (bit 0: --label; bit 1: one byte of the diskette changed; bit 2: one sector that
// cannot be read; the other bits and the file's size choose where), then the file, named S._01.
//
// compare compares only an image the program writes and proves; the diskette written of it is
// identical, and a diskette changed in one byte or with one sector it cannot read is named by
// exactly that track.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "fuzz/program_read.h"
#include "fuzz/tool_run.h"
#include "tests/support/faulty_drive.h"
#include "tools/disk_formats.h"

using kova::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kova::fuzz::FuzzInput input(data, size);
    const uint8_t flags = input.byte();
    const bool label = (flags & 1) != 0;
    const bool change = (flags & 2) != 0;
    const bool fail = (flags & 4) != 0;
    const std::span<const uint8_t> bytes = input.rest();
    const std::vector<uint8_t> file(bytes.begin(), bytes.end());

    const kova::fuzz::ProgramRead program = kova::fuzz::read_as_program(file);
    const std::optional<kova::fuzz::ProgramImage>& image = label ? program.label : program.data;
    const bool proved = image && image->checksum_matches && (!label || program.data);
    const kova::tool::DiskFormat* format =
        file.size() > 0x0C ? kova::tool::format_of_media_type(file[0x0C]) : nullptr;

    // The diskette: what the program writes of the image when it can be read through, otherwise
    // any diskette of the archive's format (or a 1.44M one).
    const kova::tool::DiskFormat& disk_format =
        format != nullptr ? *format : *kova::tool::format_of_media_type(4);
    std::vector<uint8_t> disk;
    if (image) {
        disk = image->image;
        kova::tool::to_disk_image(disk_format, disk, 0);
    }
    disk.resize(disk_format.image_bytes, 0xF6);
    const kova::MediumGeometry geometry = kova::tool::medium_of(disk_format);
    const std::size_t place = (flags >> 3) * 7919u + file.size() * 31u;
    const std::size_t changed = place % disk.size();
    if (change) {
        disk[changed] ^= 0x5A;
    }
    kova::tool::FaultyDrive drive(geometry, disk);
    const uint32_t failing = static_cast<uint32_t>(place / 3 % geometry.total_sectors());
    if (fail) {
        drive.fail(failing);
    }

    kova::fuzz::ToolScratch& scratch = kova::fuzz::scratch();
    scratch.clear();
    scratch.write("S._01", file);
    std::vector<std::string> arguments = {"compare", "--retries=0", scratch.path("S._01"),
                                          "/dev/fuzz-fd0"};
    if (label) {
        arguments.push_back("--label");
    }
    const kova::fuzz::ToolRun compare = scratch.run(arguments, drive.opener_for("/dev/fuzz-fd0"));
    require(compare.code == 0 || compare.code == 1 || compare.code == 3);
    require((compare.code == 3) == (label && program.data && !program.label_follows));
    if (compare.code == 3 || !proved) {
        require(compare.code != 0);
        require(compare.out.empty() && drive.reads.empty());
        return 0;
    }
    require(compare.code == ((change || fail) ? 1 : 0));
    const std::size_t track_bytes = std::size_t{geometry.sectors_per_track} * 512;
    const auto named = [&](std::size_t track) {
        const std::size_t cylinder = track / geometry.heads;
        const std::size_t head = track % geometry.heads;
        return compare.out.find("/dev/fuzz-fd0: cylinder " + std::to_string(cylinder) + " head " +
                                std::to_string(head) + ": ") != std::string::npos;
    };
    if (change) {
        require(named(changed / track_bytes));
    }
    if (fail) {
        require(named(failing / geometry.sectors_per_track));
        require(compare.out.find(" cannot be read\n") != std::string::npos);
    }
    const std::size_t lines =
        static_cast<std::size_t>(std::count(compare.out.begin(), compare.out.end(), '\n'));
    const bool same_track =
        change && fail && changed / track_bytes == failing / geometry.sectors_per_track;
    require(lines == 1u + change + fail - same_track);
    return 0;
}
