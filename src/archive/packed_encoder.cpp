#include "archive/packed_encoder.h"

#include <algorithm>

namespace kova {
namespace {

constexpr std::size_t max_run = 255;

}  // namespace

std::vector<uint8_t> pack_track(std::span<const uint8_t> track) {
    // Shortest path over the track, right to left. copy_cost[i] is the fewest packed bytes that
    // encode track[i..] when the next run is a copy run, repeat_cost[i] when it is a repeat run;
    // the data may end after either kind of run. A repeat run best takes as many equal bytes as
    // it can (a shorter one leaves a copy run that is no shorter), or none at all, which lets
    // two copy runs follow each other.
    const std::size_t n = track.size();
    std::vector<uint32_t> copy_cost(n + 1, 0);
    std::vector<uint32_t> repeat_cost(n + 1, 0);
    std::vector<uint8_t> copy_count(n + 1, 0);
    std::vector<uint8_t> repeat_count(n + 1, 0);

    // The candidates j for the end of a copy run from i, kept in a window [i + 1, i + 255] with
    // j + repeat_cost[j] increasing from front to back.
    std::vector<std::size_t> window(n + 1);
    std::size_t front = 0;
    std::size_t back = 0;
    std::size_t equal_run = 0;

    for (std::size_t i = n; i-- > 0;) {
        equal_run = (i + 1 < n && track[i] == track[i + 1]) ? equal_run + 1 : 1;

        const std::size_t repeat = std::min(equal_run, max_run);
        const uint32_t full_repeat = 2 + copy_cost[i + repeat];

        const std::size_t j = i + 1;
        const uint32_t value = static_cast<uint32_t>(j) + repeat_cost[j];
        while (back > front && window[back - 1] + repeat_cost[window[back - 1]] >= value) {
            --back;
        }
        window[back++] = j;
        if (window[front] > i + max_run) {
            ++front;
        }
        const std::size_t best_end = window[front];
        copy_cost[i] = 1 + static_cast<uint32_t>(best_end - i) + repeat_cost[best_end];
        copy_count[i] = static_cast<uint8_t>(best_end - i);
        if (1 + full_repeat < copy_cost[i]) {
            copy_cost[i] = 1 + full_repeat;
            copy_count[i] = 0;
        }

        repeat_cost[i] = full_repeat;
        repeat_count[i] = static_cast<uint8_t>(repeat);
        if (2 + copy_cost[i] < repeat_cost[i]) {
            repeat_cost[i] = 2 + copy_cost[i];
            repeat_count[i] = 0;
        }
    }

    std::vector<uint8_t> packed;
    packed.reserve(copy_cost[0]);
    std::size_t i = 0;
    bool copy_next = true;
    while (i < n) {
        if (copy_next) {
            const std::size_t count = copy_count[i];
            packed.push_back(static_cast<uint8_t>(count));
            packed.insert(packed.end(), track.begin() + i, track.begin() + i + count);
            i += count;
        } else {
            const std::size_t count = repeat_count[i];
            packed.push_back(static_cast<uint8_t>(count));
            packed.push_back(track[i]);
            i += count;
        }
        copy_next = !copy_next;
    }
    return packed;
}

}  // namespace kova
