#pragma once
// One inline suggestion: a short rewrite of the writer's passage (grammar
// fixed, one small improvement) generated on the main pipeline. The writing
// style picks the sampling values; the template comes from the project's
// inline context file, or without a project from <data_dir>/prompts/
// local_llm.txt, which gets the built-in default whenever it is missing,
// blank or not UTF-8. Every "{context}" of the template becomes the passage,
// inserted verbatim; a template without one is sent alone.
//
// Errors (text): the inline context file's error (the project check's
// "Project '{id}' not found", an I/O error), and run_generation's texts,
// the prompt refusals included. A settings lookup that fails while resolving
// the style is no error: the style falls back to Creative. A prompts file
// that cannot be written is only logged.
// Threads: blocks for the whole generation; callers run it on the blocking
// pool while they hold the pipeline's slot.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "infra/result.hpp"
#include "local_llm/model_variants.hpp"
#include "local_llm/pipeline.hpp"
#include "local_llm/sampling_config.hpp"
#include "local_llm/writing_style.hpp"

namespace tolvane::local_llm {

// The built-in template; its empty reasoning block makes the model answer at once.
inline constexpr std::string_view DEFAULT_SUGGESTION_TEMPLATE =
    "<|im_start|>system\nYou are a writing assistant for fiction authors.\nFix grammar errors and "
    "suggest one short improvement to the prose.\nReturn only the revised text, no "
    "commentary.<|im_end|>\n<|im_start|>user\n{context}<|im_end|>\n<|im_start|>assistant\n"
    "<think>\n\n</think>\n\n";

SamplingConfig suggestion_sampling(WritingStyle style);

// One eighth of the model's n_predict, rounded down, never below 256.
std::int64_t suggestion_max_new_tokens(const LlmContextConfig& config);

// Every "{context}" replaced by the passage; the template alone without one.
std::string suggestion_prompt(std::string_view template_text, std::string_view passage);

// The template without a project: the file's text as read (untrimmed), or the
// default, written into the file (its folder made) when the file cannot be
// read as UTF-8 or holds only white space.
std::string prompts_file_template(const std::filesystem::path& data_dir);

struct SuggestionRequest {
    std::string passage;
    std::optional<std::string> project_id;
    std::optional<std::string> writing_style;
    std::filesystem::path data_dir;
};

// `stop` is the state's generation stop flag, so that an unload waits one
// token at most; a suggestion has no abort of its own.
TextResult<std::string> generate_suggestion(const LlmPipeline& pipeline,
                                            const SuggestionRequest& request,
                                            const std::atomic<bool>* stop);

}  // namespace tolvane::local_llm
