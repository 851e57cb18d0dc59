// `kovatool extract` over an arbitrary archive file.
//
// Input: flags (bit 0: --both-heads; bit 1: --keep), then the file, named S._01.
//
// extract succeeds exactly for an archive the program writes and proves as the first diskette of
// a run (or refuses its image, when head-1 tracks of a single-sided format hold data); it writes
// images only then, or with --keep. What it writes with --both-heads is exactly what the program
// decodes and writes onto the diskettes, and every image it writes has the size of its format.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "fuzz/program_read.h"
#include "fuzz/tool_run.h"
#include "tools/disk_formats.h"

using kova::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kova::fuzz::FuzzInput input(data, size);
    const uint8_t flags = input.byte();
    const bool both_heads = (flags & 1) != 0;
    const std::span<const uint8_t> bytes = input.rest();
    const std::vector<uint8_t> file(bytes.begin(), bytes.end());

    kova::fuzz::ToolScratch& scratch = kova::fuzz::scratch();
    scratch.clear();
    scratch.write("S._01", file);
    std::vector<std::string> arguments = {
        "extract",        scratch.path("S._01"),    "-o", scratch.path("data.img"),
        "--label-output", scratch.path("label.img")};
    if (both_heads) {
        arguments.push_back("--both-heads");
    }
    if ((flags & 2) != 0) {
        arguments.push_back("--keep");
    }
    const kova::fuzz::ToolRun extract = scratch.run(arguments);
    // Good, damaged, or an image refused (head-1 tracks with data).
    require(extract.code == 0 || extract.code == 1 || extract.code == 3);
    const kova::fuzz::ProgramRead program = kova::fuzz::read_as_program(file);
    require((extract.code == 1) == !program.good());
    if (extract.code != 0) {
        require(!extract.err.empty());
    }
    if (!scratch.exists("data.img")) {
        require(extract.code != 0);
        return 0;
    }
    const kova::tool::DiskFormat* format =
        kova::tool::format_of_media_type(file[0x0C]);  // an image was written: a header was read
    require(format != nullptr);
    const std::vector<uint8_t> image = scratch.read("data.img");
    require(image.size() == (both_heads ? format->geometry.image_bytes() : format->image_bytes));
    if (both_heads && program.data) {
        require(image == program.data->image);
    }
    if (both_heads && program.label && scratch.exists("label.img")) {
        require(scratch.read("label.img") == program.label->image);
    }
    return 0;
}
