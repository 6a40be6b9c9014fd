/*
 * Joins short chunks in one pass with a single open gathering, keeping their order. With a minimum
 * of 80, chunks of 30, 60 and 20 bytes give one of 112: 30+1+60 = 91 is closed, then the remaining
 * 20 joins it after a space.
 */
#include "local_tts_speech/merge_short_chunks.hpp"

#include <utility>

namespace tolvane::local_tts::speech {

std::vector<std::string> merge_short_chunks(const std::vector<std::string>& chunks,
                                            std::size_t min_bytes) {
    std::vector<std::string> merged;
    std::string gathered;
    for (const std::string& chunk : chunks) {
        if (gathered.empty()) {
            gathered = chunk;
        } else {
            gathered += ' ';
            gathered += chunk;
        }
        if (gathered.size() >= min_bytes) merged.push_back(std::exchange(gathered, {}));
    }
    if (!gathered.empty()) {
        if (merged.empty()) {
            merged.push_back(std::move(gathered));
        } else {
            merged.back() += ' ';
            merged.back() += gathered;
        }
    }
    return merged;
}

}  // namespace tolvane::local_tts::speech
