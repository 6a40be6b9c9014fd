#pragma once
// Sentence chunks of a spoken message joined until each holds at least a
// minimum of bytes, so that a run of very short sentences costs one model
// run and one player start instead of one each.
//
// Errors: none. Threads: any (no state).

#include <cstddef>
#include <string>
#include <vector>

namespace tolvane::local_tts::speech {

// The minimum a spoken message's chunks are merged up to.
inline constexpr std::size_t MESSAGE_CHUNK_MIN_BYTES = 80;

// Walks `chunks` in order, joining each to the one gathered so far with one
// space (an empty gathering takes the chunk as it is); a gathering of at
// least `min_bytes` becomes the next output chunk. A short remainder is
// joined, after one space, to the last output chunk, or is the only one when
// there is none. An empty chunk into an empty gathering vanishes.
std::vector<std::string> merge_short_chunks(const std::vector<std::string>& chunks,
                                            std::size_t min_bytes);

}  // namespace tolvane::local_tts::speech
