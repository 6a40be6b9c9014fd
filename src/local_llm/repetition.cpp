/*
 * Decides whether the newest generated ids have fallen into a loop, using two tests. The exact
 * test runs first over a short tail. If it finds nothing and there are enough ids, overlapping
 * windows of a longer span are hashed, which can also catch repeated passages that do not follow
 * back to back. No state is kept between calls.
 */
#include "local_llm/repetition.hpp"

#include <algorithm>
#include <bit>
#include <unordered_map>
#include <vector>

#include "infra/siphash13.hpp"

namespace tolvane::local_llm {
namespace {

constexpr std::size_t MIN_IDS = 6;
constexpr std::size_t CYCLE_WINDOW = 96;
constexpr std::size_t CYCLE_REPEATS = 3;
constexpr std::size_t MIN_SHINGLE_IDS = 128;
constexpr std::size_t SHINGLE_SPAN = 1024;
constexpr std::size_t SHINGLE = 32;
constexpr std::size_t RECENT_WINDOWS = 256;
constexpr std::size_t RECURRING = 4;
constexpr std::size_t RECURRING_WINDOWS = 48;

bool ends_in_cycle(std::span<const Token> window) {
    // Three copies must fit, so 96 ids allow periods up to 32 and 6 ids only up to 2.
    for (std::size_t period = 1; period <= window.size() / CYCLE_REPEATS; ++period) {
        const auto block = window.last(period);
        std::size_t repeats = 1;
        // Walks left from the last block. For 5 7 8 7 8 7 8 and period 2, the matches at `end` 5
        // and 3 make three repeats. The loop condition also keeps `end - period` from wrapping.
        for (std::size_t end = window.size() - period; end >= period; end -= period) {
            if (!std::ranges::equal(window.subspan(end - period, period), block)) break;
            if (++repeats == CYCLE_REPEATS) return true;
        }
    }
    return false;
}

bool shingles_recur(std::span<const Token> span) {
    std::vector<std::uint64_t> hashes;
    // The caller passes at least 128 ids, so the subtraction cannot wrap: 128 ids give 97 windows,
    // 1024 give 993.
    hashes.reserve(span.size() - SHINGLE + 1);
    std::unordered_map<std::uint64_t, std::size_t> occurrences;
    for (std::size_t at = 0; at + SHINGLE <= span.size(); ++at) {
        hashes.push_back(hash_token_window(span.subspan(at, SHINGLE)));
        ++occurrences[hashes.back()];
    }
    const std::size_t recent = std::min(RECENT_WINDOWS, hashes.size());
    const auto recurring =
        std::ranges::count_if(std::span(hashes).last(recent),
                              [&](std::uint64_t h) { return occurrences[h] >= RECURRING; });
    return static_cast<std::size_t>(recurring) >= RECURRING_WINDOWS;
}

}  // namespace

std::uint64_t hash_token_window(std::span<const Token> window) {
    SipHash13 hasher;
    hasher.write_little_endian(window.size(), 8);
    for (const Token id : window) hasher.write_little_endian(static_cast<std::uint32_t>(id), 4);
    return hasher.finish();
}

std::optional<RepetitionKind> detect_repetition_loop(std::span<const Token> ids) {
    if (ids.size() < MIN_IDS) return std::nullopt;
    if (ends_in_cycle(ids.last(std::min(ids.size(), CYCLE_WINDOW)))) {
        return RepetitionKind::ExactCycle;
    }
    if (ids.size() < MIN_SHINGLE_IDS) return std::nullopt;
    if (shingles_recur(ids.last(std::min(ids.size(), SHINGLE_SPAN)))) {
        return RepetitionKind::ShingleRecurrence;
    }
    return std::nullopt;
}

}  // namespace tolvane::local_llm
