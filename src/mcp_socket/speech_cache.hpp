#pragma once
// The synthesis route's WAV files: "sess_<session id>.wav" in the "tts_mcp"
// folder of the application's cache folder. The sidecar moves each one to the
// agent's output folder; what it leaves behind (an agent that never asked, a
// failed move) is swept here by age and the folder kept under a size cap, so
// the cache never grows without bound.
//
// Threads: blocks on the file system; run it on the blocking pool.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "infra/clock.hpp"
#include "infra/result.hpp"

namespace tolvane::mcp_socket {

struct SpeechCacheLimits {
    std::chrono::seconds max_age = std::chrono::hours(24);
    std::uintmax_t max_bytes = std::uintmax_t{512} * 1024 * 1024;
};

// Writes the bytes in one write, creating or truncating the file, then sweeps
// the folder. Errors: "create_dir_all: {}", "write: {}" with the system's text.
TextResult<std::filesystem::path> write_speech_file(const std::filesystem::path& cache_dir,
                                                    std::string_view session_id,
                                                    std::string_view bytes, const Clock& clock,
                                                    const SpeechCacheLimits& limits = {});

// Removes the regular, non-link "sess_*.wav" files older than max_age, then
// the oldest of the rest until they hold at most max_bytes; `keep` is never
// removed. Anything else in the folder is left alone; failures are skipped.
void sweep_speech_files(const std::filesystem::path& folder, const std::filesystem::path& keep,
                        const Clock& clock, const SpeechCacheLimits& limits);

}  // namespace tolvane::mcp_socket
