/*
 * Applies the repetition penalty to a row of logits in place and picks the best index from a row.
 */
#include "local_tts_codec/token_choice.hpp"

namespace tolvane::local_tts_codec {

void apply_repetition_penalty(std::span<float> logits, std::span<const std::int64_t> generated) {
    for (const std::int64_t id : generated) {
        if (id < 0 || static_cast<std::uint64_t>(id) >= logits.size()) continue;
        float& logit = logits[static_cast<std::size_t>(id)];
        // Both branches lower a non-zero logit: 2.4 becomes 2.0 and -1.0 becomes -1.2. An id
        // generated twice is lowered twice, 2.4 to about 1.67.
        logit = logit > 0.0F ? logit / REPETITION_PENALTY : logit * REPETITION_PENALTY;
    }
}

std::int64_t pick_next_token(std::span<const float> logits) {
    if (logits.size() < 2) return 0;
    std::size_t best = 0;
    for (std::size_t i = 1; i < logits.size(); ++i) {
        if (logits[i] >= logits[best]) best = i;
    }
    return static_cast<std::int64_t>(best);
}

}  // namespace tolvane::local_tts_codec
