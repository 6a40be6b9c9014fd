#include "local_llm/repetition.hpp"

#include <algorithm>
#include <bit>
#include <unordered_map>
#include <vector>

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

class SipHash13 {
public:
    void write(std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            m_tail |= ((value >> (8 * i)) & 0xFF) << (8 * m_tail_len);
            ++m_length;
            if (++m_tail_len == 8) {
                compress(m_tail);
                m_tail = 0;
                m_tail_len = 0;
            }
        }
    }

    std::uint64_t finish() {
        compress(m_tail | (static_cast<std::uint64_t>(m_length & 0xFF) << 56));
        m_v2 ^= 0xFF;
        round();
        round();
        round();
        return m_v0 ^ m_v1 ^ m_v2 ^ m_v3;
    }

private:
    void round() {
        m_v0 += m_v1;
        m_v1 = std::rotl(m_v1, 13);
        m_v1 ^= m_v0;
        m_v0 = std::rotl(m_v0, 32);
        m_v2 += m_v3;
        m_v3 = std::rotl(m_v3, 16);
        m_v3 ^= m_v2;
        m_v0 += m_v3;
        m_v3 = std::rotl(m_v3, 21);
        m_v3 ^= m_v0;
        m_v2 += m_v1;
        m_v1 = std::rotl(m_v1, 17);
        m_v1 ^= m_v2;
        m_v2 = std::rotl(m_v2, 32);
    }

    void compress(std::uint64_t word) {
        m_v3 ^= word;
        round();
        m_v0 ^= word;
    }

    // The initial state for keys 0 and 0.
    std::uint64_t m_v0 = 0x736f6d6570736575ULL;
    std::uint64_t m_v1 = 0x646f72616e646f6dULL;
    std::uint64_t m_v2 = 0x6c7967656e657261ULL;
    std::uint64_t m_v3 = 0x7465646279746573ULL;
    std::uint64_t m_tail = 0;
    int m_tail_len = 0;
    std::uint64_t m_length = 0;
};

bool ends_in_cycle(std::span<const Token> window) {
    for (std::size_t period = 1; period <= window.size() / CYCLE_REPEATS; ++period) {
        const auto block = window.last(period);
        std::size_t repeats = 1;
        for (std::size_t end = window.size() - period; end >= period; end -= period) {
            if (!std::ranges::equal(window.subspan(end - period, period), block)) break;
            if (++repeats == CYCLE_REPEATS) return true;
        }
    }
    return false;
}

bool shingles_recur(std::span<const Token> span) {
    std::vector<std::uint64_t> hashes;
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
    hasher.write(window.size(), 8);
    for (const Token id : window) hasher.write(static_cast<std::uint32_t>(id), 4);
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
