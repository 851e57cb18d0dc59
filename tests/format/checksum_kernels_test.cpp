#include "format/checksum_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "format/checksum.h"
#include "tests/support/random_bytes.h"

namespace kova {
namespace {

constexpr std::size_t largest_image = 1474560;
constexpr std::size_t vector_bytes = 64;  // the widest load a kernel makes

// The definition, one byte at a time.
ChecksumSums plain_sums(const uint8_t* bytes, std::size_t length) {
    ChecksumSums sums;
    for (std::size_t i = 0; i < length; ++i) {
        sums.sum += bytes[i];
        sums.weighted += static_cast<uint32_t>(i) * bytes[i];
    }
    return sums;
}

using test::random_bytes;

void expect_sums(const ChecksumSums& got, const ChecksumSums& want, const char* kernel,
                 std::size_t start, std::size_t length) {
    ASSERT_TRUE(got.sum == want.sum && got.weighted == want.weighted)
        << kernel << ": start " << start << ", length " << length << ": sum " << got.sum
        << " weighted " << got.weighted << ", the byte loop gives " << want.sum << " and "
        << want.weighted;
}

TEST(ChecksumKernelsTest, ThePortableKernelComesFirst) {
    const std::vector<NamedChecksumKernel>& kernels = checksum_kernels();
    ASSERT_FALSE(kernels.empty());
    EXPECT_STREQ(kernels.front().name, "portable");
}

// Every tail shape at every start address class: the lengths of a few groups of every kernel,
// from each of the 64 byte offsets of a vector, for random bytes and for bytes all FFh (the
// largest products, where a narrow lane would overflow).
TEST(ChecksumKernelsTest, EveryShortLengthFromEveryStartClass) {
    const std::vector<uint8_t> noise = random_bytes(1024 + vector_bytes, 11);
    const std::vector<uint8_t> ones(1024 + vector_bytes, 0xFF);
    for (const NamedChecksumKernel& kernel : checksum_kernels()) {
        for (const std::vector<uint8_t>* bytes : {&noise, &ones}) {
            for (std::size_t start = 0; start < vector_bytes; ++start) {
                for (std::size_t length = 0; length <= 1024; ++length) {
                    const uint8_t* at = bytes->data() + start;
                    expect_sums(kernel.kernel(at, length), plain_sums(at, length), kernel.name,
                                start, length);
                }
            }
        }
    }
}

// Under the sanitizers the kernels run many times slower: there every 61st length of each start
// class is taken, which still meets every tail and start class.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t length_stride = 61;
#else
constexpr std::size_t length_stride = 1;
#endif

// `kernel` against the byte loop for the lengths [first, last] of each start class (length mod
// 64, so that every count of whole groups meets every tail): the byte loop's sums of a class are
// carried forward from its length before, and the classes are shared out among threads.
void expect_lengths(const NamedChecksumKernel& kernel, const std::vector<uint8_t>& bytes,
                    std::size_t first, std::size_t last) {
    const unsigned threads = 8;
    std::vector<std::string> failures(threads);
    std::vector<std::thread> workers;
    for (unsigned worker = 0; worker < threads; ++worker) {
        workers.emplace_back([&, worker] {
            for (std::size_t start = worker; start < vector_bytes; start += threads) {
                const uint8_t* at = bytes.data() + start;
                ChecksumSums want;
                std::size_t summed = 0;
                std::size_t length =
                    first + (start + vector_bytes - first % vector_bytes) % vector_bytes;
                for (std::size_t taken = 0; length <= last; length += vector_bytes, ++taken) {
                    for (; summed < length; ++summed) {
                        want.sum += at[summed];
                        want.weighted += static_cast<uint32_t>(summed) * at[summed];
                    }
                    if (taken % length_stride != 0) {
                        continue;
                    }
                    const ChecksumSums got = kernel.kernel(at, length);
                    if (got.sum != want.sum || got.weighted != want.weighted) {
                        failures[worker] =
                            "length " + std::to_string(length) + " from " + std::to_string(start);
                        return;
                    }
                }
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (const std::string& failure : failures) {
        EXPECT_EQ(failure, "") << kernel.name;
    }
}

// Every length from 0 to the largest image for the vector kernels, whose lanes would overflow
// first on long runs (a fault once found at 262,144 bytes).
TEST(ChecksumKernelsTest, EveryLengthUpToTheLargestImage) {
    const std::vector<uint8_t> bytes = random_bytes(largest_image + vector_bytes, 5);
    for (const NamedChecksumKernel& kernel : checksum_kernels()) {
        if (std::string(kernel.name) != "portable") {
            expect_lengths(kernel, bytes, 0, largest_image);
        }
    }
}

// The portable kernel, ten times slower, over the lengths of three largest tracks and the
// lengths of the last 4,096 bytes before the largest image.
TEST(ChecksumKernelsTest, PortableKernelOverTracksAndWholeImages) {
    const std::vector<uint8_t> bytes = random_bytes(largest_image + vector_bytes, 6);
    const NamedChecksumKernel& portable = checksum_kernels().front();
    expect_lengths(portable, bytes, 0, 3 * 9216);
    expect_lengths(portable, bytes, largest_image - 4096, largest_image);
}

// checksum_add itself, whichever kernel it runs, at positions where the weights wrap.
TEST(ChecksumKernelsTest, ChecksumAddAtPositionsWhereTheWeightsWrap) {
    const std::vector<uint8_t> bytes = random_bytes(9216, 9);
    for (const uint32_t start :
         {0u, 1u, 1474560u - 9216u, 0x7FFFFFFFu, 0xFFFFFFFFu - 4608u, 0xFFFFFFFFu}) {
        uint32_t position = start;
        uint32_t plain_position = start;
        uint32_t plain = 0;
        for (uint8_t byte : bytes) {
            plain += uint32_t{byte} * ++plain_position;
        }
        EXPECT_EQ(checksum_add(position, bytes), plain) << "position " << start;
        EXPECT_EQ(position, plain_position);
    }
}

}  // namespace
}  // namespace kova
