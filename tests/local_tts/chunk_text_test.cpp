// Long text cut into chunks for the speech engines: where sentences end, how
// they are packed, how an over-long sentence is split, and the byte limits
// of 200 and 250 met with multi-byte text.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "local_tts/chunk_text.hpp"

namespace tolvane::local_tts {
namespace {

using Chunks = std::vector<std::string>;

// One text and byte limit with the exact chunks expected, in order.
struct ChunkCase {
    const char* name;
    std::string text;
    std::size_t limit;
    Chunks chunks;

    // GoogleTest finds this by argument-dependent lookup and prints the case by its name instead
    // of dumping its members.
    friend void PrintTo(const ChunkCase& c, std::ostream* out) { *out << c.name; }
};

class Chunking : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(Chunking, CutsAtSentencesAndSplitCharacters) {
    EXPECT_EQ(chunk_text(GetParam().text, GetParam().limit), GetParam().chunks);
}

// Two neighbours share a chunk when their own sizes add up to less than the limit, which leaves
// one byte for the joining space. In "A. B! C? D; E" at limit 4, "A." and "B!" add up to 4 and
// stay apart, while "D;" and "E" add up to 3 and become "D; E". A text within the limit skips all
// of this and keeps even its outer spaces.
INSTANTIATE_TEST_SUITE_P(
    Texts, Chunking,
    ::testing::Values(
        ChunkCase{"fitting_text_unchanged", "  Hi. There  ", 13, {"  Hi. There  "}},
        ChunkCase{"empty_text", "", 200, {""}},
        ChunkCase{"every_mark_ends_a_sentence", "A. B! C? D; E", 4, {"A.", "B!", "C?", "D; E"}},
        ChunkCase{"joining_space_not_counted", "A. B! C? D; E", 5, {"A. B!", "C? D;", "E"}},
        ChunkCase{"colon_ends_nothing", "Wait: then go. Ok", 10, {"Wait: then go.", "Ok"}},
        ChunkCase{"mark_needs_whitespace_after_it", "Really?! Yes", 5, {"Really?!", "Yes"}},
        ChunkCase{"marks_inside_words",
                  "Pi is 3.14 ok; e.g.x fine",
                  12,
                  {"Pi is 3.14 ok;", "e.g.x fine"}},
        ChunkCase{"unicode_whitespace_after_a_mark_and_trimmed", "A.\u00A0B\u3000", 3, {"A.", "B"}},
        ChunkCase{"split_at_commas_and_both_dashes",
                  "one, two\u2014three\u2013four",
                  9,
                  {"one, two", "three", "four"}},
        ChunkCase{"empty_parts_skipped", "ab, , ,cd,,ef", 8, {"ab, cd", "ef"}},
        ChunkCase{"part_longer_than_the_limit_alone",
                  "ab, abcdefghij, cd",
                  8,
                  {"ab", "abcdefghij", "cd"}},
        ChunkCase{
            "comma_free_sentence_kept_whole", "Hi. abcdefghijkl", 8, {"Hi.", "abcdefghijkl"}}),
    [](const auto& test) { return std::string(test.param.name); });

// `bytes` bytes of UTF-8, mostly two-byte letters, so that a count of
// characters would come out at about half the count of bytes.
std::string letters(std::size_t bytes) {
    // The letter added by the loop takes two bytes, so an odd count starts with a one-byte "a":
    // letters(5) is "a" and two accented letters. Without it the loop would overshoot an odd size
    // by one.
    std::string text(bytes % 2 == 1 ? "a" : "");
    while (text.size() < bytes) text += "\u00E9";
    return text;
}

// A sentence of exactly `bytes` bytes.
std::string sentence(std::size_t bytes) {
    // The full stop takes the last byte. The size must be at least 1, or the subtraction would
    // wrap round.
    return letters(bytes - 1) + ".";
}

class Limit : public ::testing::TestWithParam<std::size_t> {
protected:
    std::size_t limit() const { return GetParam(); }

    // A sentence of exactly the limit with two bare commas: rejoined with
    // ", " its parts no longer fit together, so it becomes two chunks.
    struct CommaSentence {
        std::string text;
        Chunks chunks;
    };
    CommaSentence comma_sentence() const {
        // The two commas take 2 bytes and the third part takes the remainder. At 200 the parts are
        // 66, 66 and 66 bytes; at 250 they are 82, 82 and 84. Rejoining all three with ", " would
        // give 202 or 252 bytes.
        const std::size_t part = (limit() - 2) / 3;
        const std::string a = letters(part);
        const std::string b = letters(part);
        const std::string c = sentence(limit() - 2 * part - 2);
        return {a + "," + b + "," + c, {a + ", " + b, c}};
    }
};

// At 200 the first sentence has 100 bytes and the second 99, which with the space makes exactly
// 200. A second sentence of 100 bytes makes 201 and forces the cut.
TEST_P(Limit, ATextOfTheLimitComesBackWholeAndOneByteMoreIsCut) {
    const std::string first = sentence(limit() / 2);
    const std::string whole = first + " " + sentence(limit() - limit() / 2 - 1);
    ASSERT_EQ(whole.size(), limit());
    EXPECT_EQ(chunk_text(whole, limit()), Chunks{whole});
    const std::string second = sentence(limit() - limit() / 2);
    EXPECT_EQ(chunk_text(first + " " + second, limit()), (Chunks{first, second}));
}

TEST_P(Limit, TwoSentencesShareAChunkOnlyBelowTheLimit) {
    // Without this the short text would come back untouched and no packing would be tested. The
    // long run of spaces is dropped at the cut, and a joined chunk gets a single space in its
    // place.
    const std::string padding(limit(), ' ');  // makes the text longer than the limit
    const std::string a = sentence(limit() / 3);
    // At 200, a has 66 bytes and this one 133, so they fill the limit exactly with their space.
    // The next one, with 134, is a byte too long to join.
    const std::string joined = sentence(limit() - 1 - a.size());
    const std::string apart = sentence(limit() - a.size());
    const Chunks one = chunk_text(a + padding + joined, limit());
    EXPECT_EQ(one, Chunks{a + " " + joined});
    EXPECT_EQ(one.front().size(), limit());
    EXPECT_EQ(chunk_text(a + padding + apart, limit()), (Chunks{a, apart}));
}

TEST_P(Limit, ASentenceOfOneByteLessFitsAloneAndOneOfTheLimitIsSplit) {
    const std::string fits = sentence(limit() - 1);
    EXPECT_EQ(chunk_text("Hi. " + fits, limit()), (Chunks{"Hi.", fits}));
    const CommaSentence split = comma_sentence();
    ASSERT_EQ(split.text.size(), limit());
    // The extra sentence takes the text over the limit, as a text of exactly the limit would be
    // returned whole. "Bye." would fit beside the last part but still gets its own chunk: the
    // parts of a split sentence are not packed with the sentence after it.
    EXPECT_EQ(chunk_text(split.text + " Bye.", limit()),
              (Chunks{split.chunks[0], split.chunks[1], "Bye."}));
}

// The sentence before is closed off as its own chunk too, although "Hi." would fit beside the
// first part.
TEST_P(Limit, AnOverLongSentenceIsSplitTheSameAfterOtherSentences) {
    const CommaSentence split = comma_sentence();
    EXPECT_EQ(chunk_text("Hi. " + split.text, limit()),
              (Chunks{"Hi.", split.chunks[0], split.chunks[1]}));
    // With no comma or dash to cut at, the sentence stays whole, so a chunk can be longer than the
    // limit.
    const std::string unbroken = sentence(limit() + 20);
    EXPECT_EQ(chunk_text("Hi. " + unbroken, limit()), (Chunks{"Hi.", unbroken}));
}

// Over the limit the text is trimmed to nothing and the result is an empty list, not a list with
// one empty chunk. Code that takes the first chunk must allow for that.
TEST_P(Limit, BlankTextIsWholeWhenItFitsAndNothingWhenItDoesNot) {
    const std::string fits(limit() - 50, ' ');
    EXPECT_EQ(chunk_text(fits, limit()), Chunks{fits});
    EXPECT_EQ(chunk_text(std::string(limit() + 100, ' '), limit()), Chunks{});
}

// Test names may hold only letters, digits and underscores; these become bytes_200 and bytes_250.
INSTANTIATE_TEST_SUITE_P(EngineLimits, Limit, ::testing::Values(200, 250),
                         [](const auto& test) { return "bytes_" + std::to_string(test.param); });

}  // namespace
}  // namespace tolvane::local_tts
