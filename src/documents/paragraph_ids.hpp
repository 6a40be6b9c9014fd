#pragma once
// Paragraph ids: "p_" and 8 characters drawn uniformly from a 64-character
// URL-safe alphabet, unique within the document being built.
//
// Randomness comes from infra/crypto's random bytes (a cryptographically
// secure generator kept per thread, seeded from the operating system), as for
// UUIDs; a test may put its own source in place for the calling thread. Never
// fails (a failing OS random source stops the program: no id could be trusted
// after it).

#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

namespace tolvane::project::tiptap {

inline constexpr std::string_view PARAGRAPH_ID_ALPHABET =
    "useandom-26T198340PX75pxJACKVERYMINDBUSHWOLF_GQZbfghjklqvwyzrict";
inline constexpr std::string_view PARAGRAPH_ID_PREFIX = "p_";
inline constexpr std::size_t PARAGRAPH_ID_LENGTH = 10;

using ParagraphIdSet = std::unordered_set<std::string>;

// Draws ids until one is not in `used`, inserts it there and returns it.
std::string new_paragraph_id(ParagraphIdSet& used);

// Where the random bytes of paragraph ids come from.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void fill(std::span<unsigned char> bytes) = 0;
};

// Makes `source` the calling thread's random source for the object's life;
// the previous source comes back afterwards.
class ScopedRandomSource {
public:
    explicit ScopedRandomSource(RandomSource& source);
    ~ScopedRandomSource();
    ScopedRandomSource(const ScopedRandomSource&) = delete;
    ScopedRandomSource& operator=(const ScopedRandomSource&) = delete;

private:
    RandomSource* m_previous;
};

}  // namespace tolvane::project::tiptap
