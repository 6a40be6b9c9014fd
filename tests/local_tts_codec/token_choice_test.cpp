/*
 * Checks the two steps that turn a row of logits into the next token: lowering the logits of
 * tokens already generated, then picking the largest. The penalty changes the logits in place and
 * the pick only reads them.
 */
#include "local_tts_codec/token_choice.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tolvane::local_tts_codec {
namespace {

struct PenaltyCase {
    const char* name;
    std::vector<float> logits;
    std::vector<std::int64_t> generated;
    std::vector<float> expected;
};

class RepetitionPenalty : public ::testing::TestWithParam<PenaltyCase> {};

// Repeated ids are penalised once for each time they occur, and ids beyond the end of the logits
// are skipped rather than used as an index.
TEST_P(RepetitionPenalty, OncePerOccurrenceInsideTheVocabulary) {
    std::vector<float> logits = GetParam().logits;
    apply_repetition_penalty(logits, GetParam().generated);
    ASSERT_EQ(logits.size(), GetParam().expected.size());
    for (std::size_t i = 0; i < logits.size(); ++i) {
        // Compared with a tolerance, since dividing by 1.2 twice and dividing by 1.44 can round
        // differently.
        EXPECT_FLOAT_EQ(logits[i], GetParam().expected[i]) << "logit " << i;
    }
}

// Positive logits are divided by 1.2 and negative ones multiplied, so both move down. In "mixed",
// token 0 occurs twice and goes from 3 to 3 / 1.44, token 1 goes from -1 to -1.2, and token 2
// stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, RepetitionPenalty,
    ::testing::Values(
        PenaltyCase{
            "positive_twice", {0, 0, 0, 0, 0, 2.0F}, {5, 5}, {0, 0, 0, 0, 0, 2.0F / 1.2F / 1.2F}},
        PenaltyCase{
            "negative_twice", {0, 0, 0, 0, 0, -2.0F}, {5, 5}, {0, 0, 0, 0, 0, -2.0F * 1.2F * 1.2F}},
        PenaltyCase{"outside_the_vocabulary", {1.0F, 1.0F}, {2, 6562}, {1.0F, 1.0F}},
        PenaltyCase{"mixed", {3.0F, -1.0F, 0.5F}, {0, 1, 0}, {3.0F / 1.44F, -1.2F, 0.5F}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct PickCase {
    const char* name;
    std::vector<float> logits;
    std::int64_t expected;
};

class PickNextToken : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickNextToken, LargestLogitLastAmongEquals) {
    EXPECT_EQ(pick_next_token(GetParam().logits), GetParam().expected);
}

// Among equal logits the last index wins, so {1, 3, 3, 0} gives 2. An empty row gives 0 rather
// than an error.
INSTANTIATE_TEST_SUITE_P(Cases, PickNextToken,
                         ::testing::Values(PickCase{"ties_go_last", {1, 3, 3, 0}, 2},
                                           PickCase{"first_is_largest", {5, 3, 3, 0}, 0},
                                           PickCase{"negative", {-4, -1, -2}, 1},
                                           PickCase{"one_entry", {7}, 0}, PickCase{"empty", {}, 0}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace tolvane::local_tts_codec
