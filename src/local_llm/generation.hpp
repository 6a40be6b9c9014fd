#pragma once
// One generation on a pipeline: the prompt decoded (prompt_session), then
// the token loop. The loop stops, checked in this order at every token: the
// stop flag (an unload or shutdown; every token), the abort flag (every 32nd
// token, as the chat reply's abort asks), an end-of-generation token, the
// repetition detector (every 64th token), the caller's piece check, and the
// token limit min(ctx_size, prompt tokens + max_new_tokens).
//
// Reasoning sections are followed as they are generated: their pieces never
// reach the piece check, and the model's reasoning_budget closes one by
// force ("</think>\n" fed to the model) when it is 0, or once the section has
// taken that many tokens; the answer after a forced close gets at most 1536
// more tokens. The returned text has every section removed.
//
// A prompt longer than the context is refused with a sentence before
// anything is decoded. The context, batch and sampler chain are freed on
// every path.
//
// Errors: text: "tokenization failed: {}", the prompt refusal, "context
// creation failed: {}", llama.cpp's decode failure, "token decode failed: {}".
// An error ends the generation and returns no partial text.
// Threads: blocks; callers run it on the blocking pool. The caller holds the
// pipeline for the whole call; the engine takes no lock.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "infra/result.hpp"
#include "local_llm/pipeline.hpp"
#include "local_llm/repetition.hpp"
#include "local_llm/sampling_config.hpp"

namespace tolvane::local_llm {

enum class PieceVerdict { Continue, Stop };

struct GenerationControl {
    // Read every 32nd generated token; never reset here.
    const std::atomic<bool>* abort = nullptr;
    // Read before every token, so that whoever raises it waits one token at most.
    const std::atomic<bool>* stop = nullptr;
    // Every visible piece as it is produced (never an empty one, never one
    // that opens, closes or lies inside a reasoning section); Stop ends
    // the generation with the piece kept and not fed to the model.
    std::function<PieceVerdict(std::string_view piece)> on_piece;
};

struct GenerationOutcome {
    // The generated text, white space trimmed at both ends.
    std::string text;
    // Tokens fed to the model during generation.
    std::int64_t n_generated = 0;
    bool hit_eos = false;
    bool user_abort = false;
    // The stop flag or the piece check ended it.
    bool stopped = false;
    // The repetition detector ended it.
    std::optional<RepetitionKind> loop;
    // A reasoning section was closed by force at least once.
    bool think_force_closed = false;
};

TextResult<GenerationOutcome> run_generation(const LlmPipeline& pipeline, std::string_view prompt,
                                             const SamplingConfig& sampling,
                                             std::int64_t max_new_tokens,
                                             const GenerationControl& control = {});

// The tokens of `text` without the start token, special-token text counted as
// one token; when the tokenizer fails, the byte length divided by 4.
std::int64_t count_tokens(const LlamaModel& model, std::string_view text);

}  // namespace tolvane::local_llm
