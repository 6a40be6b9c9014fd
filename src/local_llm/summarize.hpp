#pragma once
// Condensing the older messages of a local chat that no longer fits the
// model's context into a short summary, with the same main model.
//
// summarize_messages asks for "Summarize this conversation concisely:" over
// the messages (after an earlier summary, when there is one). A request that
// leaves less than 150 tokens of the context for the answer is split in half:
// the first half summarised with the earlier summary, the second without it,
// the two joined by a line break (a failed half leaves the other alone); a
// single message that does not fit is returned as "{role}: {content}". A
// summary longer than 300 tokens is condensed once more.
//
// Errors: text: "no messages to summarize", "summarization produced empty
// result", and the engine's own ("tokenization failed: {}", the prompt
// refusal, "context creation failed: {}", "token decode failed: {}",
// llama.cpp's decode failure).
// Threads: blocks; the caller holds the pipeline. Not aborted, not streamed.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "chat_records/send_records.hpp"
#include "infra/result.hpp"
#include "local_llm/pipeline.hpp"

namespace tolvane::local_llm {

// Messages oldest first.
TextResult<std::string> summarize_messages(const LlmPipeline& pipeline,
                                           std::span<const chat::ChatMessagePayload> messages,
                                           const std::optional<std::string>& previous_summary);

// The request's prompt: "Previous context: {}\n\n" when there is an earlier
// summary, the instruction line, then "{role}: {content}\n" per message, as
// one user turn followed by the assistant header.
std::string summary_prompt(std::span<const chat::ChatMessagePayload> messages,
                           const std::optional<std::string>& previous_summary);

struct SummaryText {
    // Reasoning sections removed, white space trimmed.
    std::string text;
    bool hit_eos = false;
};

// One short generation (150 new tokens at most) of a complete prompt with the
// summariser's fixed sampling.
TextResult<SummaryText> generate_summary_text(const LlmPipeline& pipeline, std::string_view prompt);

}  // namespace tolvane::local_llm
