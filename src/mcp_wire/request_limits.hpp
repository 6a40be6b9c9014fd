#pragma once
// How much of one request the tool bridge reads, so that the sidecar can
// refuse what would pass it before sending anything.

#include <cstddef>

namespace tolvane::wire {

// The request line and header fields together, the blank line after them
// included: what the bridge's HTTP parser takes. The bridge closes a
// connection whose head is longer without an answer.
inline constexpr std::size_t HEAD_LIMIT_BYTES = 8192;

}  // namespace tolvane::wire
