// `kovatool info` over an arbitrary archive file.
//
// Input: a flags byte (unused, so that the tools share their seeds), then the file, named
// S._01.
//
// info shows whatever it can read of any file and answers good (0) or damaged (1).

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "fuzz/tool_run.h"

using kova::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kova::fuzz::FuzzInput input(data, size);
    input.byte();
    const std::span<const uint8_t> bytes = input.rest();

    kova::fuzz::ToolScratch& scratch = kova::fuzz::scratch();
    scratch.clear();
    scratch.write("S._01", bytes);
    const kova::fuzz::ToolRun info = scratch.run({"info", scratch.path("S._01")});
    require(info.code == 0 || info.code == 1);
    require(!info.out.empty() || !info.err.empty());
    return 0;
}
