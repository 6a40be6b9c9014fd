#pragma once
// What a writing style means for a local chat reply: its sampling values and
// its system prompt, the long one for the Large tier and the short one for
// the Small tier. Creative samples with XTC and without DRY, every other
// style with DRY and without XTC; none uses top-k.
//
// Errors: none. Threads: any.

#include <string_view>

#include "local_llm/model_variants.hpp"
#include "local_llm/sampling_config.hpp"
#include "local_llm/writing_style.hpp"

namespace tolvane::local_llm {

SamplingConfig chat_sampling(WritingStyle style);

std::string_view chat_style_prompt(WritingStyle style, ModelTier tier);

}  // namespace tolvane::local_llm
