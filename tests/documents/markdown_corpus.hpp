#pragma once
// Seeded markdown documents for comparing whole conversions: every block kind
// the converter tells apart and its near misses, inline marks paired and
// unpaired, links and images allowed and refused, white space of every kind,
// unicode, stray U+0000 and invalid UTF-8, LF and CRLF line ends. The same
// seed gives the same bytes on every platform.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "documents/paragraph_ids.hpp"

namespace tolvane::testing {

// A deterministic stream of numbers (splitmix64).
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next();
    // Uniform enough in [0, bound); bound must be positive.
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
    // True `percent` times out of a hundred.
    bool chance(std::size_t percent) { return below(100) < percent; }

private:
    std::uint64_t m_state;
};

// Paragraph ids drawn from a seed instead of the operating system.
class SeededIdSource final : public project::tiptap::RandomSource {
public:
    explicit SeededIdSource(std::uint64_t seed) : m_random(seed) {}
    void fill(std::span<unsigned char> bytes) override;

private:
    SeededRandom m_random;
};

// A document of about `lines` lines.
std::string generate_markdown(std::uint64_t seed, std::size_t lines);

// The document after a writer's edits: lines changed, added, removed,
// repeated and swapped; most lines stay as they were.
std::string edit_markdown(std::string_view markdown, std::uint64_t seed);

}  // namespace tolvane::testing
