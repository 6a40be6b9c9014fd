// The summariser on the chain model, which answers any ChatML prompt with
// "z" until its 150 tokens are spent.
#include "local_llm/summarize.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chain_model.hpp"
#include "local_llm/generation.hpp"

namespace tolvane::local_llm {
namespace {

using chat::ChatMessagePayload;
using testing::load_chain_pipeline;

// Joins n copies of "z" with single spaces and no space at either end, so zs(3) is "z z z" and
// zs(0) is empty. It serves both as the expected answer of n tokens and as filler to make a
// message long.
std::string zs(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += i == 0 ? "z" : " z";
    return text;
}

LlmContextConfig context_of(std::uint32_t ctx_size) {
    return {ctx_size, 64, -1, ModelTier::Small};
}

TEST(SummaryPrompt, PutsThePreviousSummaryBeforeTheInstructionAndOneLinePerMessage) {
    const std::vector<ChatMessagePayload> messages{{"user", "hi"}, {"assistant", "hello"}};
    EXPECT_EQ(summary_prompt(messages, "Earlier."),
              "<|im_start|>user\nPrevious context: Earlier.\n\nSummarize this conversation "
              "concisely:\nuser: hi\nassistant: hello\n<|im_end|>\n<|im_start|>assistant\n");
    // Without a previous summary the context paragraph goes together with the blank line after it.
    EXPECT_EQ(summary_prompt(messages, std::nullopt),
              "<|im_start|>user\nSummarize this conversation concisely:\nuser: hi\nassistant: "
              "hello\n<|im_end|>\n<|im_start|>assistant\n");
}

// The prompt and 150 answer tokens fit in 512, so one run gives the whole answer. A split would
// show as a newline between two runs of "z".
TEST(SummarizeMessages, ARequestThatFitsIsOneGenerationOf150Tokens) {
    const LlmPipeline pipeline = load_chain_pipeline(context_of(512));
    const std::vector<ChatMessagePayload> messages{
        {"user", "a"}, {"assistant", "b"}, {"user", "c"}, {"assistant", "a b"}};
    auto summary = summarize_messages(pipeline, messages, "Earlier.");
    ASSERT_TRUE(summary) << summary.error();
    EXPECT_EQ(*summary, zs(150));
}

TEST(SummarizeMessages, ARequestLeavingLessThan150TokensIsSplitInHalves) {
    const LlmPipeline pipeline = load_chain_pipeline(context_of(300));
    const std::vector<ChatMessagePayload> messages(4, ChatMessagePayload{"user", zs(20)});
    // Counts a part as a request would cost it: the tokens of its full prompt, template included,
    // plus the 150 kept for the answer.
    const auto needs = [&](std::span<const ChatMessagePayload> part) {
        return count_tokens(pipeline.model, summary_prompt(part, std::nullopt)) + 150;
    };
    // The fixture's premise: the whole does not fit, each half does.
    ASSERT_GT(needs(messages), 300);
    // The four messages are equal, so checking the first two settles the other half as well.
    ASSERT_LE(needs(std::span(messages).first(2)), 300);
    auto summary = summarize_messages(pipeline, messages, std::nullopt);
    ASSERT_TRUE(summary) << summary.error();
    // Each half is summarised by its own generation, and the two answers are joined in message
    // order by one newline.
    EXPECT_EQ(*summary, zs(150) + "\n" + zs(150));
}

// A context of 128 is below the 150 answer tokens alone, so no prompt fits, and one message cannot
// be halved. The result is its "role: content" line, without the previous summary.
TEST(SummarizeMessages, ASingleMessageThatCannotFitIsReturnedVerbatim) {
    const LlmPipeline pipeline = load_chain_pipeline(context_of(128));
    const std::vector<ChatMessagePayload> messages{{"assistant", zs(100)}};
    auto summary = summarize_messages(pipeline, messages, "Earlier.");
    ASSERT_TRUE(summary) << summary.error();
    EXPECT_EQ(*summary, "assistant: " + zs(100));
}

// With nothing to halve and nothing to return verbatim, the call must end in an error and not in
// an empty summary.
TEST(SummarizeMessages, NoMessagesThatCannotFitIsAnError) {
    const LlmPipeline pipeline = load_chain_pipeline(context_of(128));
    auto summary = summarize_messages(pipeline, {}, zs(100));
    ASSERT_FALSE(summary);
    EXPECT_EQ(summary.error(), "no messages to summarize");
}

}  // namespace
}  // namespace tolvane::local_llm
