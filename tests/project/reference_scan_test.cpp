/*
 * Feeds short texts to find_mentions and checks which "@" mentions come back, in what order, and
 * with what surrounding snippet. The parameterised cases go through targets_of, which reduces the
 * result to target paths and checks on the way that the reference is the target with "@" in front.
 * The later tests read the context, whose reach is counted in bytes and not in characters, and the
 * JSON that a ParsedReference turns into.
 */
#include "project/reference_scan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "infra/json/codec.hpp"
#include "infra/utf8.hpp"

namespace tolvane::project {
namespace {

// The name becomes the suffix of the generated test, so it must be unique and made of letters,
// digits and underscores. The targets are compared as a list: order and repeats count, and an
// empty list means the text holds no mention.
struct MentionCase {
    std::string name;
    std::string text;
    std::vector<std::string> targets;
};

class MentionScan : public ::testing::TestWithParam<MentionCase> {};

// Returns a value, so it uses EXPECT: the ASSERT macros return without one and compile only in
// void functions.
std::vector<std::string> targets_of(std::string_view text) {
    std::vector<std::string> targets;
    for (const ParsedReference& mention : find_mentions(text)) {
        EXPECT_EQ(mention.reference, "@" + mention.target_path);
        targets.push_back(mention.target_path);
    }
    return targets;
}

TEST_P(MentionScan, FindsTheMentionsAsWritten) {
    EXPECT_EQ(targets_of(GetParam().text), GetParam().targets);
}

// A dot belongs to the target when a word character follows: "@e.f.g" is taken whole, while
// "@a..b" stops at "a". After such a dot a slash or hyphen ends the mention, so "@a.md/b" gives
// "a.md", though "@a_b/c-d/" keeps both slashes.
INSTANTIATE_TEST_SUITE_P(
    Texts, MentionScan,
    ::testing::Values(
        MentionCase{"handle_then_path_before_full_stop",
                    "Take @potion, then read @notes/ideas.md.",
                    {"potion", "notes/ideas.md"}},
        MentionCase{
            "repeats_are_all_found", "@potion @potion\n@potion", {"potion", "potion", "potion"}},
        MentionCase{"letter_case_is_kept", "@Potion and @potion", {"Potion", "potion"}},
        MentionCase{"lone_at_and_at_before_space", "@ alone @", {}},
        MentionCase{"mail_address_part_after_at", "write to anna@example.org now", {"example.org"}},
        MentionCase{"hyphens_underscores_and_slashes",
                    "@dark-forest @a_b/c-d/",
                    {"dark-forest", "a_b/c-d/"}},
        MentionCase{
            "dot_needs_a_word_character_after_it", "@a..b @c./d @e.f.g", {"a", "c", "e.f.g"}},
        MentionCase{"no_slash_or_hyphen_after_an_extension", "@a.md/b @a.b-c", {"a.md", "a.b"}},
        MentionCase{"unicode_letters_marks_and_digits",
                    "@Åsa @ca\u0301fe @\u0661\u0662",
                    {"Åsa", "ca\u0301fe", "\u0661\u0662"}},
        MentionCase{"join_controls_and_connector_punctuation",
                    "@a\u200db @x\u203fy",
                    {"a\u200db", "x\u203fy"}},
        MentionCase{
            "non_decimal_numbers_and_symbols_end_it", "@x\u00b2 @y\u2019s @z!", {"x", "y", "z"}},
        MentionCase{"at_signs_in_a_row", "@@a", {"a"}}),
    [](const auto& param_info) { return param_info.param.name; });

// The first mention covers bytes 6 to 10, so its snippet starts at byte 0 and ends 20 bytes past
// the mention, at byte 31. In the middle text the "@" stands at byte 24, so the snippet starts at
// byte 4, the character "4". The line break counts as one of the 20 bytes after the mention and
// does not end the snippet.
TEST(MentionContext, SnippetsTakeTwentyBytesEachSideClippedToTheText) {
    const std::string text = "Start @near then a long stretch of words before @far/x.md";
    const auto mentions = find_mentions(text);
    ASSERT_EQ(mentions.size(), 2u);
    EXPECT_EQ(mentions[0].context, "Start @near then a long stretch") << "clipped at the start";
    EXPECT_EQ(mentions[1].context, "tch of words before @far/x.md") << "clipped at the end";

    const auto middle = find_mentions("0123456789abcdefghijKLM @x\nnext line continues here ok");
    ASSERT_EQ(middle.size(), 1u);
    EXPECT_EQ(middle[0].context, "456789abcdefghijKLM @x\nnext line continues");
}

TEST(MentionContext, BoundsInsideACharacterMoveOutwardAndStayValidText) {
    // Each "\u00e9" is two bytes: 20 bytes before the "@" and 20 after the
    // mention both fall inside one.
    const std::string e = "\u00e9";
    std::string before, after;
    for (int i = 0; i < 11; ++i) before += e;
    for (int i = 0; i < 10; ++i) after += e;
    // The text before is 22 bytes and a space, so the "@" is byte 23 and the snippet would start
    // at byte 3, the second half of a character. It moves back to byte 2, hence substr(2). After
    // the mention come the space and 19 of the 20 bytes, so the end moves forward to take in the
    // last character.
    const auto mentions = find_mentions(before + " @m " + after);
    ASSERT_EQ(mentions.size(), 1u);
    ASSERT_TRUE(mentions[0].context);
    EXPECT_TRUE(utf8::is_valid(*mentions[0].context));
    EXPECT_EQ(*mentions[0].context, before.substr(2) + " @m " + after);
}

TEST(MentionContext, ParsedReferenceAlwaysCarriesItsContextKey) {
    EXPECT_EQ(
        json::to_text(ParsedReference{.reference = "@a", .target_path = "a", .context = "@a"}),
        R"({"reference":"@a","target_path":"a","context":"@a"})");
    // A context that is not set is written as null instead of being left out, so a reader of the
    // JSON can rely on the key.
    EXPECT_EQ(json::to_text(ParsedReference{.reference = "@a", .target_path = "a"}),
              R"({"reference":"@a","target_path":"a","context":null})");
}

}  // namespace
}  // namespace tolvane::project
