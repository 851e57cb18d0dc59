#pragma once
// The inner loops of the image checksum, one for each instruction set that the processor may
// have. checksum.cpp picks the fastest one the processor runs; tests and benchmarks reach each.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kova {

// Two sums over a run of bytes, each modulo 2^32: of the bytes, and of i * byte i with i
// counted from 0 at the run's first byte.
struct ChecksumSums {
    uint32_t sum = 0;
    uint32_t weighted = 0;
};

using ChecksumKernel = ChecksumSums (*)(const uint8_t* bytes, std::size_t length);

struct NamedChecksumKernel {
    const char* name;  // "portable", "avx2", "avx512vnni"
    ChecksumKernel kernel;
};

// The portable loop, which every processor runs.
ChecksumSums checksum_sums_portable(const uint8_t* bytes, std::size_t length);

// Every kernel this processor runs, slowest first; the last one is the one checksum_add uses.
const std::vector<NamedChecksumKernel>& checksum_kernels();

}  // namespace kova
