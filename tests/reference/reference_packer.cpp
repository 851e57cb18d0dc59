#include "tests/reference/reference_packer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace kova::test {
namespace {

constexpr std::size_t max_run = 255;
constexpr uint64_t no_end = std::numeric_limits<uint64_t>::max();
constexpr uint64_t index_bits = 0xFFFFFFFF;

uint64_t end_key(uint64_t repeat_total, std::size_t end) {
    return repeat_total << 32 | end;
}

}  // namespace

std::span<const uint8_t> ReferencePacker::pack(std::span<const uint8_t> track) {
    // Shortest path over the track, right to left. The data may end after either kind of run.
    // A repeat run best takes as many equal bytes as it can (a shorter one leaves a copy run
    // that is no shorter), or none at all, which lets two copy runs follow each other. Costs are
    // kept as totals, a position plus the packed bytes from there on, so that those of
    // different positions compare directly.
    //
    // A copy run from i ends at the cheapest j in [i + 1, i + 255]: that window slides one place
    // per byte and is split where it crosses a block of 255 ends (counted down from the track's
    // end), into the ends from i + 1 up to the top of their block, whose minimum grows as i
    // comes down, and a front part of the block above, whose minima were taken once when i
    // entered the block; so no end is looked at more than twice. Each byte's values hang on
    // those of the byte behind it, so the loop is a chain of dependent steps, kept short.
    const std::size_t n = track.size();
    if (copy_total_.size() < n + 1) {
        copy_total_.resize(n + 1);
        copy_count_.resize(n + 1);
        repeat_count_.resize(n + 1);
        end_key_.resize(n + 1);
    }
    // Plain pointers: the compiler cannot tell that stores through the byte arrays leave the
    // vectors themselves alone, and would load them again for every byte.
    const uint8_t* bytes = track.data();
    uint32_t* copy_total = copy_total_.data();
    uint8_t* copy_count = copy_count_.data();
    uint8_t* repeat_count = repeat_count_.data();
    uint64_t* keys = end_key_.data();
    copy_total[n] = static_cast<uint32_t>(n);
    keys[n] = end_key(n, n);

    // above[k]: the cheapest of the first k ends of the block above the current one.
    std::array<uint64_t, max_run> above;
    above.fill(no_end);
    uint64_t below = no_end;  // the cheapest end from i + 2 up to the current block's top
    std::size_t top = n;
    std::size_t equal_run = 0;
    // The values at i + 1, kept in registers: those at i depend on them.
    uint64_t next_key = keys[n];
    uint32_t next_copy_total = copy_total[n];
    for (std::size_t i = n; i-- > 0;) {
        const std::size_t end = i + 1;
        uint64_t others;  // the cheapest end but i + 1
        if (top - end == max_run) {
            top = end;
            above[0] = no_end;
            for (std::size_t k = 1; k < max_run; ++k) {
                above[k] = std::min(above[k - 1], keys[top + k]);
            }
            below = no_end;
            others = above[max_run - 1];
        } else {
            others = std::min(below, above[max_run - 1 - (top - end)]);
        }
        const uint64_t best = std::min(others, next_key);
        below = std::min(below, next_key);

        equal_run = (end < n && bytes[i] == bytes[end]) ? equal_run + 1 : 1;
        const std::size_t repeat = std::min(equal_run, max_run);
        // The longest repeat run from i, then a copy run.
        const uint32_t full_repeat = (repeat == 1 ? next_copy_total : copy_total[i + repeat]) + 2 -
                                     static_cast<uint32_t>(repeat);

        // A copy run to the cheapest end, or an empty one before the longest repeat run.
        const uint32_t to_best = 1 + static_cast<uint32_t>(best >> 32);
        const bool copy_empty = 1 + full_repeat < to_best;
        const uint32_t total = copy_empty ? 1 + full_repeat : to_best;
        copy_count[i] = copy_empty ? 0 : static_cast<uint8_t>(static_cast<uint32_t>(best) - i);
        copy_total[i] = total;
        next_copy_total = total;

        // The longest repeat run, or an empty one before a copy run, which is never cheaper
        // unless that copy run is to the cheapest end: best's total and 3 more (the two bytes
        // of the repeat run and the copy run's count), worked out on best's key itself.
        repeat_count[i] = total + 2 < full_repeat ? 0 : static_cast<uint8_t>(repeat);
        next_key =
            std::min(end_key(full_repeat, i), (best | index_bits) + ((uint64_t{2} << 32) + 1 + i));
        keys[i] = next_key;
    }

    const std::size_t length = copy_total[0];
    if (packed_.size() < length) {
        packed_.resize(length);
    }
    uint8_t* out = packed_.data();
    std::size_t i = 0;
    for (bool copy_next = true; i < n; copy_next = !copy_next) {
        if (copy_next) {
            const std::size_t count = copy_count[i];
            *out++ = static_cast<uint8_t>(count);
            std::memcpy(out, bytes + i, count);
            out += count;
            i += count;
        } else {
            const std::size_t count = repeat_count[i];
            *out++ = static_cast<uint8_t>(count);
            *out++ = bytes[i];
            i += count;
        }
    }
    return std::span(packed_).first(length);
}

std::vector<uint8_t> reference_pack(std::span<const uint8_t> track) {
    ReferencePacker packer;
    const std::span<const uint8_t> packed = packer.pack(track);
    return std::vector<uint8_t>(packed.begin(), packed.end());
}

}  // namespace kova::test
