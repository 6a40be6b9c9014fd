#pragma once
// The repetition-loop detector of the token loop, over the ids generated so
// far (oldest first):
// - ExactCycle: among the last 96 ids, the last block of some length p
//   (1 ≤ p ≤ 32) occurs three times back to back at the end;
// - ShingleRecurrence: among the last 1024 ids (128 at least), 48 or more of
//   the last 256 windows of 32 ids have a hash that occurs 4 or more times.
// Fewer than 6 ids never count as a loop.
//
// Errors: none. Threads: any.

#include <cstdint>
#include <optional>
#include <span>

#include <boost/describe/enum.hpp>

#include "local_llm/llama_model.hpp"

namespace tolvane::local_llm {

enum class RepetitionKind { ExactCycle, ShingleRecurrence };
BOOST_DESCRIBE_ENUM(RepetitionKind, ExactCycle, ShingleRecurrence)

std::optional<RepetitionKind> detect_repetition_loop(std::span<const Token> ids);

// SipHash-1-3 with both keys 0 over the window's length (64-bit little
// endian) followed by its ids (32-bit little endian each). Only equality
// matters: a collision counts as a recurrence.
std::uint64_t hash_token_window(std::span<const Token> window);

}  // namespace tolvane::local_llm
