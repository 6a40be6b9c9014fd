#pragma once
// The sampling values of one generation, chosen by the caller (per writing
// style). Field names are the ones the log shows.

#include <cstdint>

namespace tolvane::local_llm {

struct SamplingConfig {
    float temperature = 0.8F;
    // Applied with at least one candidate kept.
    float min_p = 0.05F;
    float repeat_penalty = 1.1F;
    std::int32_t repeat_last_n = 64;
    // 0 switches top-k off.
    std::int32_t top_k = 40;
    // A probability of 0 or less switches XTC off.
    float xtc_probability = 0.0F;
    float xtc_threshold = 0.1F;
    // A multiplier of 0 or less switches DRY off.
    float dry_multiplier = 0.0F;
    float dry_base = 1.75F;
    std::int32_t dry_penalty_last_n = -1;
};

}  // namespace tolvane::local_llm
