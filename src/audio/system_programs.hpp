#pragma once
// What system speech and native playback start their programs from: the
// folder of the system's programs, the clock of their waits and polls, the
// preview folder a finished playback empties, the blocking pool their waits
// run on and the limits of those waits. The commands use the real ones;
// tests name a folder of their own scripts.
//
// spawn_first_present tries candidate programs in order and returns the first
// one that starts, each given XDG_RUNTIME_DIR; one that is absent or fails to
// start is logged and skipped.
//
// Errors: nullopt when none started. Threads: any.

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "infra/child_handle.hpp"
#include "infra/clock.hpp"
#include "infra/executor.hpp"
#include "infra/result.hpp"
#include "infra/task.hpp"

namespace tolvane::audio {

// A player still running after this long is taken for hung: far past any
// preview, so that only a player that never ends meets it.
inline constexpr std::chrono::minutes PLAYBACK_LIMIT{60};
// "spd-say -S" answers at once when the speech dispatcher is well.
inline constexpr std::chrono::seconds CANCEL_LIMIT{5};

struct SystemAudio {
    std::filesystem::path programs_dir;
    const Clock& clock;
    // audio_preview under the data directory.
    std::filesystem::path preview_dir;
    Executor& blocking;
    std::chrono::nanoseconds playback_limit = PLAYBACK_LIMIT;
    std::chrono::nanoseconds cancel_limit = CANCEL_LIMIT;

    std::filesystem::path program(std::string_view name) const { return programs_dir / name; }
};

// The real programs (/usr/bin, or the folder TOLVANE_AUDIO_PROGRAMS_DIR names),
// clock and preview folder, waiting on `blocking`.
SystemAudio system_audio(Executor& blocking);

// Runs `work`, which answers a TextResult, on the blocking pool and waits for
// its answer; work dropped unrun at shutdown answers with the task's error.
template <class F>
auto run_blocking(const SystemAudio& audio, F work) -> std::invoke_result_t<F> {
    auto done = post_task(audio.blocking, std::move(work)).get();
    if (!done) return std::unexpected(done.error().message());
    return std::move(*done);
}

// Something exists at `path` (a symbolic link only when its target does).
bool program_present(const std::filesystem::path& path);

// "XDG_RUNTIME_DIR=" and its value, as a spawn's extra variable.
std::string xdg_runtime_entry(std::string_view xdg_runtime);

// The log words of one kind of program: its target and field name, and
// the three messages of a skipped, a tried and a failed candidate.
struct CandidateWords {
    std::string_view target;
    std::string_view field;
    std::string_view not_found;
    std::string_view trying;
    std::string_view failed;
};

// Each candidate is an argv whose first entry is the program's path.
std::optional<ChildHandle> spawn_first_present(std::span<const std::vector<std::string>> candidates,
                                               const CandidateWords& words);

}  // namespace tolvane::audio
