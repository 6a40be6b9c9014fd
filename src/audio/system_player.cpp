/*
 * Starts one WAV file in the first of three command-line players that is present and spawns,
 * handing the running process to the caller. The full path of each candidate is built first, so
 * the same paths serve the search and the error text.
 */
#include "audio/system_player.hpp"

#include <array>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace tolvane::audio {
namespace {

constexpr std::array<std::string_view, 3> PLAYERS = {"pw-play", "aplay", "paplay"};

constexpr CandidateWords PLAYER_WORDS = {.target = "audio",
                                         .field = "player",
                                         .not_found = "player not found, skipping",
                                         .trying = "trying player",
                                         .failed = "player failed to spawn"};

}  // namespace

KindedResult<ChildHandle> play_with_system_player(const SystemAudio& audio,
                                                  std::string_view file_path) {
    std::vector<std::vector<std::string>> candidates;
    std::vector<std::string> tried;
    for (std::string_view player : PLAYERS) {
        const std::string path = audio.program(player).string();
        // The -- ends the options, so a file name beginning with a dash is still taken as a file.
        candidates.push_back({path, "--", std::string(file_path)});
        tried.push_back(path);
    }
    if (auto started = spawn_first_present(candidates, PLAYER_WORDS)) return std::move(*started);
    // Also reached when players exist but each failed to spawn.
    return std::unexpected(Rejection::unavailable(
        fmt::format("No audio player found (tried {})", fmt::join(tried, ", ")), "audio_player"));
}

}  // namespace tolvane::audio
