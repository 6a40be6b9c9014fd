// Reasoning sections (their tracking, budget and removal) and the
// repetition detector, alone and inside the token loop of the chain model.
#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "chain_model.hpp"
#include "local_llm/generation.hpp"
#include "local_llm/reasoning_tracker.hpp"
#include "local_llm/repetition.hpp"
#include "local_llm/think_blocks.hpp"

namespace tolvane::local_llm {
namespace {

using testing::load_chain_pipeline;

struct StripCase {
    const char* name;
    std::string text;
    std::string kept;

    friend void PrintTo(const StripCase& c, std::ostream* out) { *out << c.name; }
};

class Strip : public ::testing::TestWithParam<StripCase> {};

// This works on a whole text and takes the tags in any ASCII case, unlike the tracker below, which
// ignores "<THINK>" while pieces are coming in.
TEST_P(Strip, RemovesEverySection) {
    EXPECT_EQ(strip_think_blocks(GetParam().text), GetParam().kept);
}

// What remains is joined as it stands, so "Hello  world" keeps both spaces. A close without an
// open drops what comes before it, since the section may have been opened in the prompt. An open
// without a close drops the rest of the text.
INSTANTIATE_TEST_SUITE_P(
    Texts, Strip,
    ::testing::Values(StripCase{"closed_section", "Hello <think>x</think> world", "Hello  world"},
                      StripCase{"opened_by_the_prompt", "abc</think>def", "def"},
                      StripCase{"unterminated", "keep<think>lost", "keep"},
                      StripCase{"any_ascii_case", "<THINK>a</Think>b", "b"},
                      StripCase{"two_sections", "a<think>x</think>b<think>y</think>c", "abc"},
                      StripCase{"shorter_than_a_tag", "short", "short"},
                      StripCase{"no_tag", "plain text, kept\n", "plain text, kept\n"}),
    [](const auto& test) { return std::string(test.param.name); });

struct TrackCase {
    const char* name;
    std::vector<std::string> pieces;
    // One entry for each piece: whether the tracker is inside a section once that piece has been
    // taken in.
    std::vector<bool> inside;
    // Counts the pieces that left the tracker inside. The piece that completes the opening tag
    // counts, the one that completes the closing tag does not.
    std::int64_t think_tokens;

    friend void PrintTo(const TrackCase& c, std::ostream* out) { *out << c.name; }
};

class Track : public ::testing::TestWithParam<TrackCase> {};

TEST_P(Track, FollowsTheTagsAcrossPieces) {
    ReasoningTracker tracker;
    std::vector<bool> inside;
    // One tracker takes the pieces in order, because a tag can begin in one and end in the next.
    for (const std::string& piece : GetParam().pieces) inside.push_back(tracker.push(piece));
    EXPECT_EQ(inside, GetParam().inside);
    EXPECT_EQ(tracker.think_tokens(), GetParam().think_tokens);
}

// In the split case "<th" opens nothing yet, "ink>" completes the tag, " x" and "</th" are still
// inside, and the next "ink>" closes: three pieces inside. Reopening adds to the same count, 1 + 1
// = 2.
INSTANTIATE_TEST_SUITE_P(
    Pieces, Track,
    ::testing::Values(TrackCase{"tags_split_across_tokens",
                                {"<th", "ink>", " x", "</th", "ink>", " y"},
                                {false, true, true, true, false, false},
                                3},
                      TrackCase{
                          "case_sensitive_while_generating", {"<THINK>", " x"}, {false, false}, 0},
                      TrackCase{"tag_at_the_end_of_a_long_piece",
                                {"a long piece of prose <think>", " x"},
                                {true, true},
                                2},
                      TrackCase{"reopened_after_a_close",
                                {"<think>", "</think>", " a", "<think>"},
                                {true, false, false, true},
                                2}),
    [](const auto& test) { return std::string(test.param.name); });

// Repeats the ids 0 to period - 1: cycle(3, 9) is 0 1 2 0 1 2 0 1 2. When length is below period
// no id comes twice, which cycle(2000, 1500) relies on. The period must not be 0.
std::vector<Token> cycle(int period, int length) {
    std::vector<Token> ids;
    for (int i = 0; i < length; ++i) ids.push_back(i % period);
    return ids;
}

struct LoopCase {
    const char* name;
    std::vector<Token> ids;
    std::optional<RepetitionKind> kind;

    friend void PrintTo(const LoopCase& c, std::ostream* out) { *out << c.name; }
};

class Loops : public ::testing::TestWithParam<LoopCase> {};

TEST_P(Loops, AreDetectedFromTheIds) {
    EXPECT_EQ(detect_repetition_loop(GetParam().ids), GetParam().kind);
}

// An exact cycle takes three copies of a block: 9 ids of period 3 qualify, 12 ids of period 6 are
// two copies and do not. A single id needs six in a row. A block of 40 is too long for the exact
// check, so 400 such ids are caught by the shingle check, while 127 are reported by neither,
// although they hold three full copies.
INSTANTIATE_TEST_SUITE_P(
    Ids, Loops,
    ::testing::Values(LoopCase{"five_alike_are_too_few", std::vector<Token>(5, 9), std::nullopt},
                      LoopCase{"six_alike", std::vector<Token>(6, 9), RepetitionKind::ExactCycle},
                      LoopCase{"block_of_three_three_times", cycle(3, 9),
                               RepetitionKind::ExactCycle},
                      LoopCase{"block_twice_only", cycle(6, 12), std::nullopt},
                      LoopCase{"cycle_longer_than_a_third_of_the_window", cycle(40, 400),
                               RepetitionKind::ShingleRecurrence},
                      LoopCase{"long_cycle_below_128_ids", cycle(40, 127), std::nullopt},
                      LoopCase{"no_recurrence", cycle(2000, 1500), std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

// The hashes are pinned as numbers, so a change in what is fed in, or in which order, fails here
// even if the function still agrees with itself.
TEST(HashTokenWindow, IsSipHash13WithZeroKeysOverTheLengthAndTheIds) {
    // Reference values from an independent SipHash-1-3 over the same bytes.
    std::vector<Token> window(32);
    // Fills in the ids 100 to 131.
    std::iota(window.begin(), window.end(), 100);
    EXPECT_EQ(hash_token_window(std::vector<Token>{7}), 17576287410326509158ULL);
    EXPECT_EQ(hash_token_window(std::vector<Token>{1, 2, 3}), 13585085576907263210ULL);
    EXPECT_EQ(hash_token_window(window), 11191552921694148135ULL);
}

// "t" makes the chain model say "<think> y</think> a b c" and stop.
struct BudgetCase {
    const char* name;
    // Tokens allowed inside the section. -1 sets no limit; 0 has the same effect here as 1, a
    // close as soon as the section opens.
    std::int32_t reasoning_budget;
    bool forced;

    friend void PrintTo(const BudgetCase& c, std::ostream* out) { *out << c.name; }
};

class Budget : public ::testing::TestWithParam<BudgetCase> {};

// Tokens count as the tracker counts them: "<think>" is the first and " y" the second. A budget of
// 3 is not reached before the model closes the section itself, 2 is reached at " y", and 1 or 0 at
// "<think>".
TEST_P(Budget, ClosesASectionByForceOnlyOnceItIsUsedUp) {
    const BudgetCase& c = GetParam();
    const LlmPipeline pipeline =
        load_chain_pipeline({64, 64, c.reasoning_budget, ModelTier::Small});
    std::vector<std::string> streamed;
    auto outcome = run_generation(pipeline, "t", {}, 20, {.on_piece = [&](std::string_view piece) {
                                      // Stores a copy, as a string_view does not own its
                                      // characters.
                                      streamed.emplace_back(piece);
                                      return PieceVerdict::Continue;
                                  }});
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->think_force_closed, c.forced);
    if (!c.forced) {
        // The section counts as generated but is neither streamed nor in the text: "<think>", "
        // y", "</think>", " a", " b" and " c" make 6. The text also loses the leading space that
        // the first streamed piece still has.
        EXPECT_EQ(outcome->text, "a b c");
        EXPECT_TRUE(outcome->hit_eos);
        EXPECT_EQ(outcome->n_generated, 6);
        EXPECT_EQ(streamed, (std::vector<std::string>{" a", " b", " c"}));
        return;
    }
    // After the close the model hears "</think>\n" and says "z" up to the
    // limit of 2 + 20: what it said of the section is gone from the text.
    EXPECT_FALSE(outcome->hit_eos);
    // The row of equal tokens is not ended as a loop, because 20 is below the 64 at which the
    // repetition check comes.
    EXPECT_EQ(outcome->n_generated, 20);
    ASSERT_FALSE(streamed.empty());
    EXPECT_EQ(streamed, std::vector<std::string>(streamed.size(), " z"));
    std::string zs;
    for (std::size_t i = 0; i < streamed.size(); ++i) zs += i == 0 ? "z" : " z";
    EXPECT_EQ(outcome->text, zs);
    // The token that reaches the budget gives way to the close and is not counted. With a budget
    // of 2, "<think>" counts and " y" is replaced; with 1 or 0, "<think>" itself is. The tokens of
    // the forced close use up the limit of 20 as well, and "z" gets what is left.
    const std::int64_t before_close = c.reasoning_budget == 2 ? 1 : 0;
    EXPECT_EQ(static_cast<std::int64_t>(streamed.size()),
              20 - before_close - count_tokens(pipeline.model, "</think>\n"));
}

INSTANTIATE_TEST_SUITE_P(Budgets, Budget,
                         ::testing::Values(BudgetCase{"unlimited", -1, false},
                                           BudgetCase{"one_more_than_the_section", 3, false},
                                           BudgetCase{"used_up_inside", 2, true},
                                           BudgetCase{"used_up_by_the_opening", 1, true},
                                           BudgetCase{"none_allowed", 0, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// Six equal ids would already be a loop to the detector, so a count of exactly 64 shows that it is
// not asked after each token. The limit of 200 and the context of 256 are too far off to end the
// run first.
TEST(RepetitionStop, ALoopingModelIsStoppedAtTheCheckAfter64Tokens) {
    const LlmPipeline pipeline = load_chain_pipeline({256, 256, -1, ModelTier::Small});
    auto outcome = run_generation(pipeline, "z", {}, 200);
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->loop, RepetitionKind::ExactCycle);
    EXPECT_EQ(outcome->n_generated, 64);
    EXPECT_FALSE(outcome->hit_eos);
}

}  // namespace
}  // namespace tolvane::local_llm
