/*
 * Checks text generation from the token count down to the bytes of a streamed piece, using a small
 * model with a predictable next word: "a" leads to "b", "b" to "c", "c" to the end token, and "z"
 * repeats itself. That makes exact texts and token counts assertable, and "z" serves wherever
 * something other than the end token has to stop the run. Most tests load a pipeline with a chosen
 * context size, run a prompt and look at the outcome's text, count and stop flags. The session,
 * the device choice and the piece decoder are also tested directly, without a generation around
 * them.
 */
#include "local_llm/generation.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "chain_model.hpp"
#include "local_llm/llama_session.hpp"
#include "local_llm/piece_decoder.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_llm {
namespace {

using testing::load_chain_pipeline;

// Only the context size varies between these tests; the token limit is passed to run_generation
// separately.
LlmContextConfig context_of(std::uint32_t ctx_size) {
    return {ctx_size, 64, 0, ModelTier::Small};
}

// n words of "z": n tokens, n + 1 with the start token.
std::string words(int n) {
    std::string text;
    // The space goes before every word but the first, so words(3) is "z z z" with no blank at
    // either end; a count of zero or less gives an empty string.
    for (int i = 0; i < n; ++i) text += i == 0 ? "z" : " z";
    return text;
}

TEST(CountTokens, CountsWordsAndSpecialMarkersAsOneTokenEachWithoutTheStartToken) {
    const LlmPipeline pipeline = load_chain_pipeline(context_of(64));
    EXPECT_EQ(count_tokens(pipeline.model, "a b c"), 3);
    // The markers stand side by side without a space and still count as two, so each is recognised
    // as one special token and not spelled out in characters.
    EXPECT_EQ(count_tokens(pipeline.model, "<|im_start|><|im_end|>"), 2);
    EXPECT_EQ(count_tokens(pipeline.model, ""), 0);
}

struct StopCase {
    // Becomes part of the test's name, so it must be unique in its table and use only letters,
    // digits and underscores.
    const char* name;
    std::uint32_t ctx_size;
    std::string prompt;
    std::int64_t max_new_tokens;
    const char* text;
    // The end token is not counted: "b c" followed by the end token is 2.
    std::int64_t n_generated;
    bool hit_eos;

    // GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
    // otherwise dump the struct's bytes.
    friend void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }
};

class Stops : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stops, AtTheFirstRuleThatHolds) {
    const StopCase& c = GetParam();
    const LlmPipeline pipeline = load_chain_pipeline(context_of(c.ctx_size));
    // No control is passed, so nothing outside the run can end it and both user_abort and stopped
    // must stay false.
    auto outcome = run_generation(pipeline, c.prompt, {}, c.max_new_tokens);
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->text, c.text);
    EXPECT_EQ(outcome->n_generated, c.n_generated);
    EXPECT_EQ(outcome->hit_eos, c.hit_eos);
    EXPECT_FALSE(outcome->user_abort);
    EXPECT_FALSE(outcome->stopped);
}

// With a limit of 2, the run stops after "c" and before the end token is reached, so hit_eos is
// false although the text equals the first case's. In a context of 8, the start token and "z" take
// 2 places and leave 6 for new tokens; seven words and the start token take all 8, which is
// accepted but generates nothing. A negative limit behaves like zero.
INSTANTIATE_TEST_SUITE_P(
    Rules, Stops,
    ::testing::Values(StopCase{"end_token", 64, "z a", 10, "b c", 2, true},
                      StopCase{"end_token_right_at_the_token_limit", 64, "a", 2, "b c", 2, false},
                      StopCase{"token_limit", 64, "z", 5, "z z z z z", 5, false},
                      StopCase{"context_limit", 8, "z", 100, "z z z z z z", 6, false},
                      StopCase{"prompt_fills_the_context", 8, words(7), 10, "", 0, false},
                      StopCase{"nothing_asked", 64, "a", 0, "", 0, false},
                      StopCase{"negative_budget_asks_nothing", 64, "a", -5, "", 0, false}),
    [](const auto& test) { return std::string(test.param.name); });

// The other side of the boundary from the case whose prompt exactly fills the context: one word
// more turns an empty success into an error.
TEST(Refusals, APromptOneTokenOverTheContextIsRefusedBeforeAnyDecode) {
    const LlmPipeline pipeline = load_chain_pipeline(context_of(8));
    // Eight words and the start token.
    auto outcome = run_generation(pipeline, words(8), {}, 10);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(),
              "The prompt is 9 tokens long, more than the 8 tokens the model's context holds.");
}

struct SessionCase {
    const char* name;
    // The context size comes first and the batch size second, both in tokens.
    SessionLimits limits;
    int prompt_tokens;
    // How many single tokens are decoded after the prompt, each taking one more place in the
    // context.
    int fed_after;
    std::optional<std::string> error;

    friend void PrintTo(const SessionCase& c, std::ostream* out) { *out << c.name; }
};

class SessionLimitsTest : public ::testing::TestWithParam<SessionCase> {};

TEST_P(SessionLimitsTest, RefusesWhatWouldOverrunTheContextOrTheBatch) {
    const SessionCase& c = GetParam();
    const LlmPipeline pipeline = load_chain_pipeline(context_of(64));
    // The session works with the case's own limits, not with the context of 64 the pipeline was
    // loaded for.
    auto session = LlamaSession::create(pipeline.model, c.limits);
    ASSERT_TRUE(session) << session.error();
    // Token ids are handed over directly, without tokenizing, so no start token is added and the
    // prompt is exactly prompt_tokens long.
    const std::vector<Token> prompt(static_cast<std::size_t>(c.prompt_tokens), 3);
    TextResult<void> result = session->decode_prompt(prompt);
    // Stops at the first failure so that its error is the one compared below; a refused prompt is
    // never followed by a feed.
    for (int i = 0; result && i < c.fed_after; ++i) result = session->decode_next(3);
    if (!c.error) {
        EXPECT_TRUE(result) << result.error();
        return;
    }
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), *c.error);
}

// With {6, 6} and a prompt of 4, two more tokens land on positions 5 and 6 and succeed, while a
// third would be the seventh and is refused. Prompts of 5 meet a limit of 4 once as the batch and
// once as the context, to show that each has its own message.
INSTANTIATE_TEST_SUITE_P(
    Limits, SessionLimitsTest,
    ::testing::Values(
        SessionCase{"batch_full", {16, 4}, 4, 0, std::nullopt},
        SessionCase{"one_over_the_batch",
                    {16, 4},
                    5,
                    0,
                    "The prompt is 5 tokens long, more than the 4 tokens one batch decodes."},
        SessionCase{"one_over_the_context",
                    {4, 16},
                    5,
                    0,
                    "The prompt is 5 tokens long, more than the 4 tokens the model's context "
                    "holds."},
        SessionCase{"empty_prompt", {16, 16}, 0, 0, "The prompt is empty."},
        SessionCase{"fed_to_the_last_position", {6, 6}, 4, 2, std::nullopt},
        SessionCase{
            "fed_past_the_context", {6, 6}, 4, 3, "The model's context of 6 tokens is full."}),
    [](const auto& test) { return std::string(test.param.name); });

// The abort flag is not looked at for every token, so a run that starts with it raised still
// produces 32 tokens and streams their pieces. The limit of 100 and the context of 128 are large
// enough not to end the run earlier.
TEST(Control, AnAbortRaisedBeforeTheStartIsSeenAfter32Tokens) {
    const LlmPipeline pipeline = load_chain_pipeline(context_of(128));
    const std::atomic<bool> abort{true};
    std::vector<std::string> pieces;
    auto outcome = run_generation(pipeline, "z", {}, 100,
                                  {.abort = &abort, .on_piece = [&](std::string_view piece) {
                                       pieces.emplace_back(piece);
                                       return PieceVerdict::Continue;
                                   }});
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_TRUE(outcome->user_abort);
    EXPECT_EQ(outcome->n_generated, 32);
    EXPECT_EQ(pieces.size(), 32u);
}

TEST(Control, TheStopFlagEndsTheGenerationAtTheNextToken) {
    const LlmPipeline pipeline = load_chain_pipeline(context_of(128));
    std::atomic<bool> stop{false};
    int seen = 0;
    auto outcome =
        run_generation(pipeline, "z", {}, 100, {.stop = &stop, .on_piece = [&](std::string_view) {
                                                    // Raised while the third piece is being delivered.
                                                    // That token still counts and keeps its text, and no
                                                    // fourth follows, unlike the abort flag, which can
                                                    // take effect much later.
                                                    if (++seen == 3) stop = true;
                                                    return PieceVerdict::Continue;
                                                }});
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_TRUE(outcome->stopped);
    EXPECT_EQ(outcome->n_generated, 3);
    EXPECT_EQ(outcome->text, "z z z");
}

TEST(Control, APieceCheckThatSaysStopKeepsThePieceAndFeedsNothingMore) {
    const LlmPipeline pipeline = load_chain_pipeline(context_of(128));
    std::string streamed;
    auto outcome =
        run_generation(pipeline, "z a", {}, 100, {.on_piece = [&](std::string_view piece) {
                           streamed += piece;
                           // Pieces carry their leading space, so the comparison needs " c". The
                           // stream keeps that space in front of "b", while the outcome's text
                           // comes without it.
                           return piece == " c" ? PieceVerdict::Stop : PieceVerdict::Continue;
                       }});
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(streamed, " b c");
    EXPECT_EQ(outcome->text, "b c");
    // Two words are in the text but only "b" is counted: the piece that got the Stop verdict is
    // kept without its token being fed.
    EXPECT_EQ(outcome->n_generated, 1);
    EXPECT_TRUE(outcome->stopped);
    EXPECT_FALSE(outcome->hit_eos);
}

TEST(LoadPipeline, AFileThatIsNoModelFailsWithTheLoadersText) {
    tolvane::testing::TempDir dir;
    // Begins with the letters a GGUF file starts with but holds no valid model after them;
    // "missing.gguf" is deliberately not created.
    tolvane::testing::write_file(dir / "broken.gguf", "GGUF but nothing after it");
    for (const auto& path : {dir / "broken.gguf", dir / "missing.gguf"}) {
        auto pipeline =
            load_pipeline(LlamaBackend::acquire(), ModelSpec{path, "broken", context_of(64)});
        ASSERT_FALSE(pipeline) << path;
        EXPECT_TRUE(pipeline.error().starts_with("failed to load model: ")) << pipeline.error();
        // Something has to follow the prefix, but its wording belongs to the loader and is not
        // pinned here.
        EXPECT_GT(pipeline.error().size(), std::string_view("failed to load model: ").size());
    }
}

// The two optionals stand for the variables in the order they are consulted; nullopt means unset.
struct DeviceCase {
    const char* name;
    std::optional<std::string> llm;
    std::optional<std::string> tts;
    std::int32_t device;

    friend void PrintTo(const DeviceCase& c, std::ostream* out) { *out << c.name; }
};

class Device : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(Device, ComesFromTheFirstVariableThatIsSet) {
    EXPECT_EQ(cuda_device(GetParam().llm, GetParam().tts), GetParam().device);
}

// Surrounding blanks and a single sign are accepted. A first variable that is set decides alone
// even when it cannot be parsed: "gpu1" gives 0, not the 2 of the second. 4294967296 does not fit
// into 32 bits and gives 0 too.
INSTANTIATE_TEST_SUITE_P(
    Variables, Device,
    ::testing::Values(DeviceCase{"padded", " 1 ", std::nullopt, 1},
                      DeviceCase{"plus_sign", "+3", std::nullopt, 3},
                      DeviceCase{"minus_sign", "-1", std::nullopt, -1},
                      DeviceCase{"two_signs", "+-1", std::nullopt, 0},
                      DeviceCase{"unparsable_first_hides_the_second", "gpu1", "2", 0},
                      DeviceCase{"second_when_first_unset", std::nullopt, "2", 2},
                      DeviceCase{"out_of_range", "4294967296", std::nullopt, 0},
                      DeviceCase{"neither", std::nullopt, std::nullopt, 0}),
    [](const auto& test) { return std::string(test.param.name); });

struct PieceCase {
    const char* name;
    std::vector<std::string> pieces;
    // One entry for each pushed piece, empty when the decoder has nothing complete to give out
    // yet.
    std::vector<std::string> out;
    std::string rest;

    friend void PrintTo(const PieceCase& c, std::ostream* out) { *out << c.name; }
};

class Pieces : public ::testing::TestWithParam<PieceCase> {};

TEST_P(Pieces, HoldBackTheBytesOfASplitCharacter) {
    PieceDecoder decoder;
    std::vector<std::string> out;
    for (const std::string& piece : GetParam().pieces) out.push_back(decoder.push(piece));
    EXPECT_EQ(out, GetParam().out);
    // Bytes still held back come out only here, so a caller that skips finish() would lose the end
    // of a cut-off text.
    EXPECT_EQ(decoder.finish(), GetParam().rest);
}

// C3 waits until A9 completes the character, and F0 9F 98 waits through two empty results for 80.
// A lone 80 cannot begin a character, so it becomes U+FFFD (EF BF BD) at once. E2 98 could still
// be completed, so it is held, and finish() turns both bytes into a single U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Utf8, Pieces,
    ::testing::Values(PieceCase{"whole", {"ab", " c"}, {"ab", " c"}, ""},
                      PieceCase{"two_bytes_split", {"x\xC3", "\xA9y"}, {"x", "\xC3\xA9y"}, ""},
                      PieceCase{"four_bytes_in_three",
                                {"\xF0\x9F", "\x98", "\x80!"},
                                {"", "", "\xF0\x9F\x98\x80!"},
                                ""},
                      PieceCase{"stray_continuation_byte", {"a\x80"}, {"a\xEF\xBF\xBD"}, ""},
                      PieceCase{"cut_off_at_the_end", {"a\xE2\x98"}, {"a"}, "\xEF\xBF\xBD"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::local_llm
