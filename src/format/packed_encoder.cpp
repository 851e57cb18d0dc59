#include "format/packed_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kova {
namespace {

// The shortest packed form is a shortest path over the track, right to left, with two states
// at each position i: a copy run comes next (copy total C[i]) or a repeat run does (repeat total
// R[i]). A total is i plus the fewest packed bytes from i on, so that totals of different
// positions compare directly; C[n] = R[n] = n. The moves, and the choice among equally short
// paths, are those of the per-byte path the tests keep as the reference:
//   - a copy run from i ends at the nearest j in [i + 1, i + 255] of the smallest R[j], unless
//     an empty copy run before the longest repeat run from i is strictly shorter;
//   - a repeat run from i takes all L equal bytes from i (at most 255), F[i] = C[i + L] + 2 - L,
//     unless an empty one before a copy run is strictly shorter: R[i] = min(F[i], C[i] + 2).
// So C[i] = 1 + min(F[i], M[i]) where M[i] is the smallest R in reach. Every R in reach is at
// least C[i + 1] - 1 (a copy run from i + 1 could end there) and R[i + 1] is at most C[i + 1] + 2,
// so M[i] is one of four values, and the nearest position seen so far with each total
// (nearest_end) tells which: that is the step any position can take (general_step).
//
// The path is never worked out byte by byte, though: between the places where runs of equal
// bytes begin and end the totals have closed forms, filled in as vectors.
//   - In a stretch where no byte equals the next, ending at e with C[e] = b, F[i] = C[i + 1] + 1,
//     so C never falls leftwards, R[i] = C[i + 1] + 1 and C[i] = 1 + M[i]: within 255 bytes of e,
//     C is b, b + 1 or b + 2 as a repeat total of b - 1 or of b lies within reach beyond e, and
//     further left C[i] = C[i + 256] + 2 (255 bytes copied and one repeated).
//   - In a run of equal bytes ending at e with C[e] = b, at r bytes before its end: R = b + 2 - r
//     and C = b + 3 - r from r = 4 to 255 (the whole repeat run, the copy run before it empty),
//     R = b - 1 and C = b at r = 3, R = b and C = b or b + 1 at r = 2. Longer runs repeat every
//     255 bytes for 252 less, but for r of 256 to 258, 511 and 512, which take the general step
//     (all six cases of C at r = 1 and 2 were followed to where the pattern holds for good).
// The forward pass then makes each decision from the totals as the reference does.

constexpr int max_run = 255;
// Room for a whole vector before position 0 and behind position n.
constexpr int margin = 32;
constexpr uint16_t nowhere = 0xFFFF;

// Eight 16-bit positions or totals, which GCC and Clang map onto the processor's vectors.
typedef int16_t Lanes __attribute__((vector_size(16)));
typedef uint8_t Bytes __attribute__((vector_size(16)));

Lanes load(const uint16_t* at) {
    Lanes lanes;
    std::memcpy(&lanes, at, sizeof lanes);
    return lanes;
}

void store(uint16_t* at, Lanes lanes) {
    std::memcpy(at, &lanes, sizeof lanes);
}

Lanes splat(int value) {
    return Lanes{} + static_cast<int16_t>(value);
}

const Lanes counting = {0, 1, 2, 3, 4, 5, 6, 7};

// The first lane of a comparison's result that is set, or 8.
int first_set(Lanes hits) {
    uint64_t half[2];
    std::memcpy(half, &hits, sizeof half);
    if constexpr (std::endian::native == std::endian::little) {
        if (half[0] != 0) {
            return std::countr_zero(half[0]) / 16;
        }
        if (half[1] != 0) {
            return 4 + std::countr_zero(half[1]) / 16;
        }
    } else {
        if (half[0] != 0) {
            return std::countl_zero(half[0]) / 16;
        }
        if (half[1] != 0) {
            return 4 + std::countl_zero(half[1]) / 16;
        }
    }
    return 8;
}

// Eight bytes of 00h or FFh as eight bits, the first byte lowest.
unsigned byte_bits(const uint8_t* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap64(word);
    }
    return static_cast<unsigned>(((word & 0x8080808080808080) >> 7) * 0x0102040810204080 >> 56);
}

// Bit i of `bits`: bytes[i] equals bytes[i + 1] (never for the last byte).
void mark_equal_next(std::span<const uint8_t> track, uint64_t* bits) {
    const std::size_t n = track.size();
    const uint8_t* bytes = track.data();
    for (std::size_t word = 0; word * 64 < n; ++word) {
        const std::size_t base = word * 64;
        uint64_t marks = 0;
        if (base + 65 <= n) {
            for (std::size_t k = 0; k < 64; k += 16) {
                Bytes here;
                Bytes next;
                std::memcpy(&here, bytes + base + k, sizeof here);
                std::memcpy(&next, bytes + base + k + 1, sizeof next);
                const auto same = here == next;
                uint8_t flags[16];
                std::memcpy(flags, &same, sizeof flags);
                marks |= uint64_t{byte_bits(flags) | byte_bits(flags + 8) << 8} << k;
            }
        } else {
            for (std::size_t i = base; i + 1 < n; ++i) {
                marks |= uint64_t{bytes[i] == bytes[i + 1]} << (i - base);
            }
        }
        bits[word] = marks;
    }
}

// The lowest s <= at such that bits s to at of `bits`, each flipped by `flip`, are all 0.
int clear_from(const uint64_t* bits, int at, uint64_t flip) {
    int word = at / 64;
    uint64_t marks = (bits[word] ^ flip) & (~uint64_t{0} >> (63 - at % 64));
    while (marks == 0) {
        if (word == 0) {
            return 0;
        }
        marks = bits[--word] ^ flip;
    }
    return word * 64 + 64 - std::countl_zero(marks);
}

// The number of equal bytes from `at` on, at most max_run, from the marks of mark_equal_next.
int equal_run(const uint64_t* bits, int at) {
    int length = 1;
    while (length < max_run) {
        const int offset = at % 64;
        const int ones = std::min(std::countr_one(bits[at / 64] >> offset), 64 - offset);
        length += ones;
        at += ones;
        if (ones < 64 - offset) {
            break;
        }
    }
    return std::min(length, max_run);
}

struct Totals {
    uint16_t* copy;    // C, from position -margin
    uint16_t* repeat;  // R, likewise
    uint16_t* nearest_end;
    int n;

    // The step any position q takes, for a repeat run of `length` bytes.
    void general_step(int q, int length) {
        const int full_repeat = copy[q + length] + 2 - length;
        const int reach = std::min(q + max_run, n);
        int cheapest = copy[q + 1] - 1;
        while (nearest_end[cheapest] > reach) {
            ++cheapest;
        }
        const int total = 1 + std::min(cheapest, full_repeat);
        set(q, total, std::min(full_repeat, total + 2));
    }

    void set(int q, int copy_total, int repeat_total) {
        copy[q] = static_cast<uint16_t>(copy_total);
        repeat[q] = static_cast<uint16_t>(repeat_total);
        nearest_end[repeat_total] = static_cast<uint16_t>(q);
    }

    // Positions [s, e) where no byte equals the next one (the last of them may end a run).
    void literal_stretch(int s, int e) {
        const int b = copy[e];
        // Where a repeat total of b - 1 or b beyond e comes within reach, as the left end of
        // the positions that reach it (e when none does); the first is also counted for the
        // second, since a cheaper end serves as well.
        const int reach = std::min(e + max_run - 1, n);
        const int cheaper = nearest_end[b - 1] <= reach ? nearest_end[b - 1] - max_run : e;
        const int equal = std::min(cheaper, nearest_end[b] <= reach ? nearest_end[b] - max_run : e);
        const int low = std::max(s, e - max_run);
        {
            // C[x] = b + 2 - [x >= equal] - [x >= cheaper], R[x] = C[x + 1] + 1; stores may
            // reach below s, where later stretches store again.
            const Lanes copy_cheaper = splat(cheaper - 1);
            const Lanes copy_equal = splat(equal - 1);
            const Lanes repeat_cheaper = splat(cheaper - 2);
            const Lanes repeat_equal = splat(equal - 2);
            const Lanes copy_top = splat(b + 2);
            const Lanes repeat_top = splat(b + 3);
            Lanes at = splat(e - 8) + counting;
            for (int x = e - 8; x > low - 8; x -= 8, at -= 8) {
                store(copy + x, copy_top + (at > copy_equal) + (at > copy_cheaper));
                store(repeat + x, repeat_top + (at > repeat_equal) + (at > repeat_cheaper));
            }
        }
        repeat[e - 1] = static_cast<uint16_t>(b + 1);
        // The nearest position of each repeat total: the plateaus of C, b on [c0, e], b + 1 on
        // [c1, c0), b + 2 below, give R one higher one position to the left.
        const int c0 = std::max(cheaper, e - max_run);
        const int c1 = std::max(equal, e - max_run);
        nearest_end[b + 1] = static_cast<uint16_t>(std::max(c0 - 1, s));
        if (std::max(c1 - 1, s) <= c0 - 2) {
            nearest_end[b + 2] = static_cast<uint16_t>(std::max(c1 - 1, s));
        }
        if (std::max(e - 256, s) <= c1 - 2) {
            nearest_end[b + 3] = static_cast<uint16_t>(std::max(e - 256, s));
        }
        if (s >= e - 256) {
            return;
        }
        // Further left every 256 positions two more. R[e - 256] = C[e - 255] + 1 comes from
        // R[e] + 2 with R[e] set so for the while.
        const uint16_t beyond = repeat[e];
        repeat[e] = static_cast<uint16_t>(copy[e - max_run] - 1);
        for (int x = e - 256 - 7; x > s - 8; x -= 8) {
            store(copy + x, load(copy + x + 256) + 2);
            store(repeat + x, load(repeat + x + 256) + 2);
        }
        repeat[e] = beyond;
        for (int shift = 256, more = 2; e - shift > s; shift += 256, more += 2) {
            const int top = e - 1 - shift;
            const int a0 = std::max(c0 - 1 - shift, s);
            const int a1 = std::max(c1 - 1 - shift, s);
            const int a2 = std::max(e - 256 - shift, s);
            if (a0 <= top) {
                nearest_end[b + more + 1] = static_cast<uint16_t>(a0);
            }
            if (a1 <= c0 - 2 - shift) {
                nearest_end[b + more + 2] = static_cast<uint16_t>(a1);
            }
            if (a2 <= c1 - 2 - shift) {
                nearest_end[b + more + 3] = static_cast<uint16_t>(a2);
            }
        }
    }

    // The run of equal bytes [s, e] but its last byte, which ended the literal stretch from e.
    void equal_run_body(int s, int e) {
        const int end = e + 1;
        const int b = copy[end];
        const int length = end - s;
        set(e - 1, b + (nearest_end[b - 1] > e - 1 + max_run ? 1 : 0), b);
        if (length >= 3) {
            set(e - 2, b, b - 1);
        }
        if (length < 4) {
            return;
        }
        // r = 4 to 255 bytes before the end: C = b + 3 - r, R = b + 2 - r.
        const int longest = std::min(length, max_run);
        const Lanes copy_offset = splat(b + 3 - end);
        const Lanes repeat_offset = splat(b + 2 - end);
        for (int x = end - 4 - 7; x > end - longest - 8; x -= 8) {
            const Lanes at = splat(x) + counting;
            store(copy + x, at + copy_offset);
            store(repeat + x, at + repeat_offset);
        }
        // Repeat totals b - 2 down to b + 2 - longest, at end - (b + 2 - v); never past them,
        // since nearest_end must not name a place that has not got its total yet.
        const int lowest = b + 2 - longest;
        const int highest = b - 2;
        const int to_position = end - b - 2;
        if (highest - lowest + 1 >= 8) {
            for (int v = lowest; v + 8 <= highest + 1; v += 8) {
                store(nearest_end + v, splat(v + to_position) + counting);
            }
            store(nearest_end + highest - 7, splat(highest - 7 + to_position) + counting);
        } else {
            for (int v = lowest; v <= highest; ++v) {
                nearest_end[v] = static_cast<uint16_t>(v + to_position);
            }
        }
        if (length <= max_run) {
            return;
        }
        for (int r = 256; r <= std::min(length, 258); ++r) {
            general_step(end - r, max_run);
        }
        for (int r = 259; r <= std::min(length, 510); ++r) {
            set(end - r, b + 6 - r, b + 5 - r);
        }
        for (int r = 511; r <= std::min(length, 512); ++r) {
            general_step(end - r, max_run);
        }
        for (int q = end - 513; q >= s; --q) {
            set(q, copy[q + max_run] - 252, repeat[q + max_run] - 252);
        }
    }
};

}  // namespace

std::span<const uint8_t> PackedEncoder::pack(std::span<const uint8_t> track) {
    const int n = static_cast<int>(track.size());
    const std::size_t positions = track.size() + 1 + 2 * margin;
    if (copy_total_.size() < positions) {
        copy_total_.resize(positions);
        repeat_total_.resize(positions);
        equal_next_.resize(track.size() / 64 + 1);
    }
    // A total is at least its position and at most n + 2n/255 + 3; lookups go three above.
    const std::size_t totals = track.size() + track.size() / 32 + 8 + 2 * margin;
    if (nearest_end_.size() < totals) {
        nearest_end_.resize(totals);
    }
    std::fill(nearest_end_.begin(), nearest_end_.begin() + static_cast<long>(totals), nowhere);
    Totals path{copy_total_.data() + margin, repeat_total_.data() + margin,
                nearest_end_.data() + margin, n};
    uint64_t* equal_next = equal_next_.data();
    mark_equal_next(track, equal_next);

    path.set(n, n, n);
    // Right to left: a literal stretch, then the run of equal bytes whose last byte began it.
    for (int done = n; done > 0;) {
        const int stretch = clear_from(equal_next, done - 1, 0);
        path.literal_stretch(stretch, done);
        if (stretch == 0) {
            break;
        }
        done = clear_from(equal_next, stretch - 1, ~uint64_t{0});
        path.equal_run_body(done, stretch);
    }

    const uint16_t* copy = path.copy;
    const uint16_t* repeat = path.repeat;
    const uint8_t* bytes = track.data();
    const std::size_t length = copy[0];
    // Room for a whole piece of 16 bytes behind the last run.
    if (packed_.size() < length + 16) {
        packed_.resize(length + 16);
    }
    uint8_t* out = packed_.data();
    for (int i = 0; i < n;) {
        // A copy run to the nearest j in reach with R[j] = C[i] - 1, or an empty one when none
        // has it (an empty copy run and the longest repeat were strictly shorter).
        const int reach = std::min(i + max_run, n);
        const Lanes wanted = splat(copy[i] - 1);
        int j = i + 1;
        for (;; j += 8) {
            const int lane = first_set(load(repeat + j) == wanted);
            if (lane < 8) {
                j += lane;
                break;
            }
            if (j + 8 > reach) {
                j = reach + 1;
                break;
            }
        }
        const int copied = j <= reach ? j - i : 0;
        *out++ = static_cast<uint8_t>(copied);
        if (copied <= 16 && i + 16 <= n) {
            std::memcpy(out, bytes + i, 16);
        } else {
            std::memcpy(out, bytes + i, static_cast<std::size_t>(copied));
        }
        out += copied;
        i += copied;
        if (i == n) {
            break;
        }
        // The longest repeat run, or an empty one when a copy run right after it is strictly
        // shorter.
        const int equal = equal_run(equal_next, i);
        const int repeated = copy[i] + 2 < copy[i + equal] + 2 - equal ? 0 : equal;
        *out++ = static_cast<uint8_t>(repeated);
        *out++ = bytes[i];
        i += repeated;
    }
    return std::span(packed_).first(length);
}

std::vector<uint8_t> pack_track(std::span<const uint8_t> track) {
    PackedEncoder encoder;
    const std::span<const uint8_t> packed = encoder.pack(track);
    return std::vector<uint8_t>(packed.begin(), packed.end());
}

bool packing_may_save(std::span<const uint8_t> track) {
    // The bytes to spare are the places where four equal bytes begin: L - 3 of them in a run of
    // L. Counted in blocks of a fixed size, which compilers turn into vector compares.
    constexpr std::size_t block = 64;
    const uint8_t* bytes = track.data();
    const std::size_t starts = track.size() < 4 ? 0 : track.size() - 3;
    std::size_t spare = 0;
    std::size_t at = 0;
    for (; at + block <= starts && spare < 3; at += block) {
        const uint8_t* p = bytes + at;
        unsigned in_block = 0;
        for (std::size_t k = 0; k < block; ++k) {
            in_block += (p[k] == p[k + 1]) & (p[k] == p[k + 2]) & (p[k] == p[k + 3]);
        }
        spare += in_block;
    }
    for (; at < starts && spare < 3; ++at) {
        spare += (bytes[at] == bytes[at + 1]) & (bytes[at] == bytes[at + 2]) &
                 (bytes[at] == bytes[at + 3]);
    }
    return spare >= 3;
}

}  // namespace kova
