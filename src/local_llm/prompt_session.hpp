#pragma once
// The start every generation shares: the prompt tokenised (start token as
// the vocabulary asks, special-token text parsed), refused with a sentence
// when it does not fit the context, then a fresh context whose context and
// logical batch are the model's ctx_size, with the prompt decoded in one call.
//
// Errors: text: "tokenization failed: {}", the prompt refusal, "context
// creation failed: {}", llama.cpp's decode failure.
// Threads: blocks; the caller holds the pipeline.

#include <cstdint>
#include <string_view>

#include "infra/result.hpp"
#include "local_llm/llama_session.hpp"
#include "local_llm/pipeline.hpp"

namespace tolvane::local_llm {

struct PromptSession {
    LlamaSession session;
    std::int64_t prompt_tokens = 0;
};

TextResult<PromptSession> start_prompt_session(const LlmPipeline& pipeline,
                                               std::string_view prompt);

}  // namespace tolvane::local_llm
