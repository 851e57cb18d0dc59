// `kovatool verify` over an arbitrary archive file.
//
// Input: flags (bit 0: --json; bit 1: verify the directory as a set as well; bit 2:
// --strict), then the file,
// named S._01.
//
// verify answers good (0) or damaged (1), and good exactly when the program, writing the file as
// the first diskette of a run, reads every record without meeting the end of the file and finds
// the checksum of the decoded tracks that of the header, for the label image as well. With
// --strict it answers good only for such a file that verify has no note for.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "fuzz/program_read.h"
#include "fuzz/tool_run.h"

using kova::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kova::fuzz::FuzzInput input(data, size);
    const uint8_t flags = input.byte();
    const std::span<const uint8_t> bytes = input.rest();
    const std::vector<uint8_t> file(bytes.begin(), bytes.end());

    kova::fuzz::ToolScratch& scratch = kova::fuzz::scratch();
    scratch.clear();
    scratch.write("S._01", file);
    std::vector<std::string> arguments = {"verify", scratch.path("S._01")};
    if ((flags & 1) != 0) {
        arguments.push_back("--json");
    }
    const kova::fuzz::ToolRun verify = scratch.run(arguments);
    require(verify.code == 0 || verify.code == 1);
    require(!verify.out.empty());
    if ((flags & 2) != 0) {
        const kova::fuzz::ToolRun set = scratch.run({"verify", scratch.path("")});
        require(set.code == 0 || set.code == 1);
        require(set.code == 1 || verify.code == 0);
    }

    const kova::fuzz::ProgramRead program = kova::fuzz::read_as_program(file);
    if ((flags & 4) != 0) {
        const kova::fuzz::ToolRun strict =
            scratch.run({"verify", "--strict", scratch.path("S._01")});
        require(strict.code == 0 || strict.code == 1);
        require(strict.code == 1 || verify.code == 0);
    }
    require((verify.code == 0) == program.good());
    return 0;
}
