// The local chat reply on the chain model: the prompts it assembles, its
// budgets one token either side of each limit, the summary of what does not
// fit, and the reply's stops, notes and stream. The chain model answers a
// ChatML prompt with "z" until a limit or the repetition detector stops it.
#include "local_llm/chat_reply.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "chain_model.hpp"
#include "local_llm/chat_styles.hpp"
#include "local_llm/chatml.hpp"

namespace tolvane::local_llm {
namespace {

// The notes a cut reply ends with, in the words the user reads.
constexpr std::string_view TOKEN_LIMIT_NOTE =
    "\n\n---\n*Response was truncated. Try asking a more specific question.*";
// Used for the repetition stop alone; a reply cut by an abort or an unload carries the token
// limit's note above.
constexpr std::string_view LOOP_NOTE =
    "\n\n---\n*Response was truncated: the model entered a repetition loop and was stopped. Try "
    "rephrasing or narrowing the question.*";

using chat::ChatMessagePayload;
using testing::load_chain_pipeline;

// Builds n words that cost one token each: zs(3) is "z z z". It serves both as input of an exact
// size and as the model's expected output.
std::string zs(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += i == 0 ? "z" : " z";
    return text;
}

// Written out instead of fetched from chat_style_prompt, so a change to that wording shows up as a
// failure here.
const std::string SMALL_CREATIVE =
    "Fiction writing assistant. Vivid imagery, active verbs, sensory detail. Match genre. Use "
    "reference passages for consistency. No HTML tags.";

// Ends with an opened assistant turn, which is what the model continues. The tests count its
// tokens together with the message, because the prompt has to pay for both.
std::string user_block(std::string_view message) {
    return chatml_turn("user", message) + std::string(ASSISTANT_HEADER);
}

// A summary enters the prompt as a second system turn, placed after the style prompt and before
// the kept history.
std::string summary_block(std::string_view summary) {
    return chatml_turn("system", "Previous conversation summary: " + std::string(summary));
}

// The default n_predict of 64 is what the style cases later expect as max_new_tokens.
LlmContextConfig context_of(std::uint32_t ctx_size, ModelTier tier = ModelTier::Small,
                            std::uint32_t n_predict = 64) {
    return {ctx_size, n_predict, -1, tier};
}

// The system block's tokens under the style prompt alone.
std::int64_t system_tokens(const LlmPipeline& pipeline) {
    // Holds for the small tier with the creative style and no system text of the caller's. The
    // budget tests below use exactly that setup; another tier or style would shift their limits.
    return count_tokens(pipeline.model, chatml_turn("system", SMALL_CREATIVE));
}

struct StyleCase {
    const char* name;
    std::string system_text;
    std::optional<std::string> writing_style;
    ModelTier tier;
    // The whole text expected in the system turn, whereas system_text above is what the request
    // passes in.
    std::string system;
    float temperature;
    float xtc_probability;
    float dry_multiplier;

    // gtest finds this by argument-dependent lookup and prints the case's name; otherwise it would
    // dump the struct's bytes.
    friend void PrintTo(const StyleCase& c, std::ostream* out) { *out << c.name; }
};

class Styles : public ::testing::TestWithParam<StyleCase> {};

TEST_P(Styles, PickTheSystemTurnAndTheSampling) {
    const StyleCase& c = GetParam();
    const LlmPipeline pipeline = load_chain_pipeline(context_of(1024, c.tier));
    auto prompt = assemble_chat_prompt(
        pipeline,
        {.system_text = c.system_text, .message = "hello", .writing_style = c.writing_style});
    ASSERT_TRUE(prompt) << prompt.error();
    // Comparing the whole text also shows that nothing stands between the system turn and the
    // message when there is no history or summary.
    EXPECT_EQ(prompt->text, chatml_turn("system", c.system) + user_block("hello"));
    EXPECT_FLOAT_EQ(prompt->sampling.temperature, c.temperature);
    EXPECT_FLOAT_EQ(prompt->sampling.xtc_probability, c.xtc_probability);
    EXPECT_FLOAT_EQ(prompt->sampling.dry_multiplier, c.dry_multiplier);
    EXPECT_EQ(prompt->sampling.top_k, 0);
    EXPECT_EQ(prompt->summary, std::nullopt);
    EXPECT_EQ(prompt->max_new_tokens, 64);
}

// An absent style, "creative" and an unknown name all lead to the creative sampling; "technical"
// alone lowers the temperature and trades XTC for DRY. The lambda at the end turns each name into
// part of a test name, so names must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Requests, Styles,
    ::testing::Values(
        StyleCase{"absent", "", std::nullopt, ModelTier::Small, SMALL_CREATIVE, 1.1F, 0.5F, 0.0F},
        StyleCase{"generic_system_text_is_dropped", "You are a helpful writing assistant.",
                  "creative", ModelTier::Small, SMALL_CREATIVE, 1.1F, 0.5F, 0.0F},
        StyleCase{"own_system_text_follows_a_line_break", "Be brief.", "unrecognised",
                  ModelTier::Large,
                  std::string(chat_style_prompt(WritingStyle::Creative, ModelTier::Large)) +
                      "\nBe brief.",
                  1.1F, 0.5F, 0.0F},
        StyleCase{"technical_small", "", "technical", ModelTier::Small,
                  "Technical writing assistant. Accurate, precise, systematic. Domain terms. "
                  "Verify against reference passages. No HTML tags.",
                  0.3F, 0.0F, 0.8F}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(MessageBudget, AMessageOneTokenOverTheReserveIsRefusedBeforeAnySummary) {
    const LlmPipeline pipeline = load_chain_pipeline(context_of(1024));
    // What the message block may cost once the system block and the 464 tokens held back are taken
    // from the context.
    const std::int64_t limit = 1024 - system_tokens(pipeline) - 464;
    // The cost of the block's frame: a message of one "z", less the token of that "z".
    const std::int64_t base = count_tokens(pipeline.model, user_block(zs(1))) - 1;
    // Each further "z" adds one token, so the rest of the limit is the number of words. With a
    // limit of 500 and a frame of 12, n would be 488.
    const auto n = static_cast<int>(limit - base);
    // Confirms that the arithmetic holds for the real tokenizer before the test relies on hitting
    // the limit exactly.
    ASSERT_EQ(count_tokens(pipeline.model, user_block(zs(n))), limit);
    // Ten earlier messages would need a summary; the refusal comes first.
    const std::vector<ChatMessagePayload> history(10, ChatMessagePayload{"user", "a"});

    EXPECT_TRUE(assemble_chat_prompt(pipeline, {.message = zs(n)}));
    auto refused = assemble_chat_prompt(pipeline, {.history = history, .message = zs(n + 1)});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Message too long for local model. Try shortening it.");
}

TEST(HistoryBudget, AMessageThatFitsExactlyIsKeptAndOneTokenMoreIsSummarised) {
    const LlmPipeline pipeline = load_chain_pipeline(context_of(1024));
    // History gets what is left after the system block, 384 reserved tokens and the new message's
    // block.
    const std::int64_t budget =
        1024 - system_tokens(pipeline) - 384 - count_tokens(pipeline.model, user_block("next"));
    const auto turn_tokens = [&](int n) {
        return count_tokens(pipeline.model, chatml_turn("user", zs(n)));
    };
    // The turn's frame costs turn_tokens(1) - 1, and one "z" fills each token that remains. The
    // assertion below checks that the turn then matches the budget exactly.
    const auto n = static_cast<int>(budget - (turn_tokens(1) - 1));
    ASSERT_EQ(turn_tokens(n), budget);
    const std::string system = chatml_turn("system", SMALL_CREATIVE);

    auto kept = assemble_chat_prompt(pipeline, {.history = {{"user", zs(n)}}, .message = "next"});
    ASSERT_TRUE(kept) << kept.error();
    EXPECT_EQ(kept->text, system + chatml_turn("user", zs(n)) + user_block("next"));
    EXPECT_EQ(kept->summary, std::nullopt);

    // One more "z" puts the sole earlier message over the budget, so it is dropped whole and not
    // shortened to fit.
    auto dropped =
        assemble_chat_prompt(pipeline, {.history = {{"user", zs(n + 1)}}, .message = "next"});
    ASSERT_TRUE(dropped) << dropped.error();
    // The summary is generated by the same model, which repeats "z" up to 150 tokens. That is
    // beyond the configured n_predict of 64, so summaries have a length limit of their own.
    EXPECT_EQ(dropped->summary, zs(150));
    EXPECT_EQ(dropped->text, system + summary_block(zs(150)) + user_block("next"));
}

// Roles alternate from "user", and message i holds i + 1 words. As no two are alike, keeping a
// wrong message or changing the order alters the expected text.
std::vector<ChatMessagePayload> ten_messages() {
    std::vector<ChatMessagePayload> history;
    for (int i = 0; i < 10; ++i) history.push_back({i % 2 == 0 ? "user" : "assistant", zs(i + 1)});
    return history;
}

TEST(HistoryBudget, TenShortMessagesKeepTheNewestSixAndSummariseTheOldestFour) {
    const LlmPipeline pipeline = load_chain_pipeline(context_of(1024));
    const auto history = ten_messages();
    auto prompt = assemble_chat_prompt(
        pipeline, {.history = history, .message = "next", .previous_summary = "Earlier."});
    ASSERT_TRUE(prompt) << prompt.error();
    // The earlier summary does not stay beside the new one: "Earlier." appears neither in the
    // prompt nor in the returned summary.
    std::string expected = chatml_turn("system", SMALL_CREATIVE) + summary_block(zs(150));
    // Indexes 4 to 9 are the six newest messages; 0 to 3 are the ones that were summarised.
    for (std::size_t i = 4; i < history.size(); ++i) {
        expected += chatml_turn(history[i].role, history[i].content);
    }
    EXPECT_EQ(prompt->text, expected + user_block("next"));
    EXPECT_EQ(prompt->summary, zs(150));
}

TEST(HistoryBudget, ASummaryThatOverflowsIsLeftOutOfThePromptButStillReturned) {
    // A history budget the six newest fill exactly: their 150-token summary cannot fit.
    const std::int64_t ctx = [] {
        // Token counts need a loaded model, but the context size is fixed at loading. A first
        // pipeline does the measuring, and a second one is loaded with the size found.
        const LlmPipeline probe = load_chain_pipeline(context_of(1024));
        const auto history = ten_messages();
        std::int64_t newest_six = 0;
        for (const auto& message : std::span(history).last(6)) {
            newest_six += count_tokens(probe.model, chatml_turn(message.role, message.content));
        }
        // The history budget solved for the context size: taking the system block, the 384 and the
        // next message away again leaves exactly the tokens of the six newest turns.
        return system_tokens(probe) + 384 + count_tokens(probe.model, user_block("next")) +
               newest_six;
    }();
    const LlmPipeline pipeline = load_chain_pipeline(context_of(static_cast<std::uint32_t>(ctx)));
    const auto history = ten_messages();
    auto prompt = assemble_chat_prompt(pipeline, {.history = history, .message = "next"});
    ASSERT_TRUE(prompt) << prompt.error();
    std::string expected = chatml_turn("system", SMALL_CREATIVE);
    for (std::size_t i = 4; i < history.size(); ++i) {
        expected += chatml_turn(history[i].role, history[i].content);
    }
    // The expected text goes from the system turn straight to the kept messages, with no summary
    // block. None of the six gives way to make room for it.
    EXPECT_EQ(prompt->text, expected + user_block("next"));
    EXPECT_EQ(prompt->summary, zs(150));
}

struct ShortenCase {
    const char* name;
    ChatMessagePayload message;
    std::string content;

    friend void PrintTo(const ShortenCase& c, std::ostream* out) { *out << c.name; }
};

class Shorten : public ::testing::TestWithParam<ShortenCase> {};

// The case's content is the expected result; the role has to come through unchanged, whether or
// not the text was cut.
TEST_P(Shorten, CutsOnlyLongAssistantMessagesAtAWholeCharacter) {
    const ChatMessagePayload shortened = shorten_history_message(GetParam().message);
    EXPECT_EQ(shortened.role, GetParam().message.role);
    EXPECT_EQ(shortened.content, GetParam().content);
}

// In the second case the two-byte character fills bytes 2000 and 2001. It is kept whole, so 2001
// bytes stand before the dots. Exactly 2000 gets no dots, and a user's message stays as it is even
// at 2500.
INSTANTIATE_TEST_SUITE_P(
    Messages, Shorten,
    ::testing::Values(
        ShortenCase{"long_assistant",
                    {"assistant", std::string(2500, 'x')},
                    std::string(2000, 'x') + "..."},
        ShortenCase{"character_across_the_cut",
                    {"assistant", std::string(1999, 'x') + "\xC3\xA9" + std::string(500, 'y')},
                    std::string(1999, 'x') + "\xC3\xA9..."},
        ShortenCase{"exactly_2000", {"assistant", std::string(2000, 'x')}, std::string(2000, 'x')},
        ShortenCase{"long_user", {"user", std::string(2500, 'x')}, std::string(2500, 'x')}),
    [](const auto& test) { return std::string(test.param.name); });

// Pairs a raw generation result with the reply made from it, so the ending rules are tested
// without loading a model.
struct FinishCase {
    const char* name;
    GenerationOutcome outcome;
    std::string response;
    ChatStopReason stop_reason;

    friend void PrintTo(const FinishCase& c, std::ostream* out) { *out << c.name; }
};

class Finish : public ::testing::TestWithParam<FinishCase> {};

TEST_P(Finish, CutsAHalfWrittenParagraphAndAddsItsNote) {
    const FinishedReply finished = finish_chat_reply(GetParam().outcome);
    EXPECT_EQ(finished.response, GetParam().response);
    EXPECT_EQ(finished.stop_reason, GetParam().stop_reason);
}

// The fields not named here keep their defaults, so the result records no loop, abort or unload.
GenerationOutcome ended(std::string text, bool hit_eos) {
    return {.text = std::move(text), .hit_eos = hit_eos};
}

// "First." then a break lying `before_end` bytes before the end.
std::string with_break(std::size_t before_end) {
    // The two newline bytes count towards the distance: with_break(300) is "First.", the break and
    // 298 letters. The subtraction is unsigned, so before_end must be at least 2.
    return "First.\n\n" + std::string(before_end - 2, 'x');
}

// A reply that ended by itself keeps its text, break included. One cut short loses its last
// paragraph if the break lies near the end: 300 bytes back is cut to "First.", while 800 back
// keeps everything. An empty reply gets no note even when cut short, and a stop caused by an
// unload is reported as Aborted.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, Finish,
    ::testing::Values(
        FinishCase{"ended_by_itself", ended("a\n\nb", true), "a\n\nb", ChatStopReason::EndOfText},
        FinishCase{"ended_by_itself_empty", ended("", true), "", ChatStopReason::EndOfText},
        FinishCase{"cut_short_empty", ended("", false), "", ChatStopReason::TokenLimit},
        FinishCase{"break_within_the_last_500_bytes", ended(with_break(300), false),
                   "First." + std::string(TOKEN_LIMIT_NOTE), ChatStopReason::TokenLimit},
        FinishCase{"break_further_back", ended(with_break(800), false),
                   with_break(800) + std::string(TOKEN_LIMIT_NOTE), ChatStopReason::TokenLimit},
        FinishCase{"repetition_loop",
                   {.text = "z z", .loop = RepetitionKind::ExactCycle},
                   "z z" + std::string(LOOP_NOTE),
                   ChatStopReason::RepetitionLoop},
        FinishCase{"aborted",
                   {.text = "z z", .user_abort = true},
                   "z z" + std::string(TOKEN_LIMIT_NOTE),
                   ChatStopReason::Aborted},
        FinishCase{"stopped_by_an_unload",
                   {.text = "z z", .stopped = true},
                   "z z" + std::string(TOKEN_LIMIT_NOTE),
                   ChatStopReason::Aborted}),
    [](const auto& test) { return std::string(test.param.name); });

// The pieces a reply hands its sink, in order.
class Streamed {
public:
    // The returned function holds a pointer to this object, so the object must stay in place for
    // as long as the reply may call it. Pieces are copied, because a view may not outlive the
    // call.
    std::function<void(std::string_view)> sink() {
        return [this](std::string_view piece) { m_pieces.emplace_back(piece); };
    }
    const std::vector<std::string>& pieces() const { return m_pieces; }

private:
    std::vector<std::string> m_pieces;
};

struct ReplyCase {
    const char* name;
    std::uint32_t n_predict;
    bool abort;
    bool stream;
    std::string response;
    ChatStopReason stop_reason;
    // How many pieces the sink must receive, one for each generated token; 0 when no sink is
    // passed.
    std::size_t streamed;

    friend void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.name; }
};

class Replies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(Replies, StopStreamAndCarryTheirNote) {
    const ReplyCase& c = GetParam();
    const LlmPipeline pipeline =
        load_chain_pipeline(context_of(1024, ModelTier::Small, c.n_predict));
    Streamed events;
    // Set before generation starts, not during it. The aborted case still yields 32 tokens, so the
    // flag does not take effect before the first one.
    const std::atomic<bool> abort{c.abort};
    auto reply = generate_chat_reply(
        pipeline, {.message = "hello",
                   .previous_summary = "Earlier.",
                   .on_piece = c.stream ? events.sink() : std::function<void(std::string_view)>(),
                   .abort = &abort});
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->response, c.response);
    EXPECT_EQ(reply->stop_reason, c.stop_reason);
    // There is no history to summarise, so the summary passed in comes back unchanged.
    EXPECT_EQ(reply->summary, "Earlier.");
    // What streamed is the raw text in order: no note, nothing cut.
    EXPECT_EQ(events.pieces(), std::vector<std::string>(c.streamed, " z"));
}

// With a limit of 200 the repetition stop comes first, at 64 tokens; with a limit of 5 the text is
// too short to trigger it. The last case repeats the second without a sink and must give the same
// response.
INSTANTIATE_TEST_SUITE_P(Stops, Replies,
                         ::testing::Values(ReplyCase{"repetition_loop", 200, false, true,
                                                     zs(64) + std::string(LOOP_NOTE),
                                                     ChatStopReason::RepetitionLoop, 64},
                                           ReplyCase{"token_limit", 5, false, true,
                                                     zs(5) + std::string(TOKEN_LIMIT_NOTE),
                                                     ChatStopReason::TokenLimit, 5},
                                           ReplyCase{"aborted", 200, true, true,
                                                     zs(32) + std::string(TOKEN_LIMIT_NOTE),
                                                     ChatStopReason::Aborted, 32},
                                           ReplyCase{"not_streamed", 5, false, false,
                                                     zs(5) + std::string(TOKEN_LIMIT_NOTE),
                                                     ChatStopReason::TokenLimit, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::local_llm
