#pragma once
// How the token loop picks the next speech token from one row of logits:
// greedy, after a repetition penalty over everything generated so far.
//
// Errors: none. Threads: any.

#include <cstdint>
#include <span>

namespace tolvane::local_tts_codec {

inline constexpr std::int64_t START_SPEECH_TOKEN = 6561;
inline constexpr std::int64_t STOP_SPEECH_TOKEN = 6562;
inline constexpr float REPETITION_PENALTY = 1.2F;

// Once per occurrence of each generated id inside the vocabulary: a positive
// logit is divided by the penalty, any other multiplied by it.
void apply_repetition_penalty(std::span<float> logits, std::span<const std::int64_t> generated);

// The index of the largest logit, the last one among equals; 0 for fewer than two logits.
std::int64_t pick_next_token(std::span<const float> logits);

}  // namespace tolvane::local_tts_codec
