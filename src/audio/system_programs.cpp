/*
 * Gathers what spawning system programs needs and starts the first usable candidate of a list. The
 * programs folder is settled when system_audio is called; spawn_first_present then works on ready
 * argv lists, checking each path, spawning it and moving on when that fails.
 */
#include "audio/system_programs.hpp"

#include <cstdlib>
#include <system_error>

#include "audio/xdg_runtime_dir.hpp"
#include "infra/log.hpp"
#include "infra/paths.hpp"

namespace tolvane::audio {

namespace {

// The window's journeys name a folder of their own players to hear what was played.
std::filesystem::path programs_dir() {
    // An unset variable and an empty one both fall back to /usr/bin.
    const char* named = std::getenv("TOLVANE_AUDIO_PROGRAMS_DIR");
    return named && *named ? std::filesystem::path(named) : std::filesystem::path("/usr/bin");
}

}  // namespace

SystemAudio system_audio(Executor& blocking) {
    // The struct keeps a reference to the executor, which must therefore outlive it.
    return {.programs_dir = programs_dir(),
            .clock = system_clock(),
            .preview_dir = paths::audio_preview_dir(),
            .blocking = blocking};
}

bool program_present(const std::filesystem::path& path) {
    // The error_code overload reports a failed lookup, such as one in an unsearchable folder, as
    // false instead of throwing.
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::string xdg_runtime_entry(std::string_view xdg_runtime) {
    return "XDG_RUNTIME_DIR=" + std::string(xdg_runtime);
}

std::optional<ChildHandle> spawn_first_present(std::span<const std::vector<std::string>> candidates,
                                               const CandidateWords& words) {
    const std::string xdg_runtime = resolve_xdg_runtime_dir();
    log::write(log::Level::Debug, words.target, "XDG_RUNTIME_DIR", {{"xdg_runtime", xdg_runtime}});
    for (const std::vector<std::string>& argv : candidates) {
        // front() needs an argv with at least one entry.
        const std::string& program = argv.front();
        if (!program_present(program)) {
            log::write(log::Level::Debug, words.target, words.not_found, {{words.field, program}});
            continue;
        }
        log::write(log::Level::Debug, words.target, words.trying, {{words.field, program}});
        auto spawned =
            ChildHandle::spawn({.argv = argv, .extra_env = {xdg_runtime_entry(xdg_runtime)}});
        // A successful spawn ends the search, even if the program then exits with an error at
        // once.
        if (spawned) return std::move(*spawned);
        log::write(log::Level::Warn, words.target, words.failed,
                   {{words.field, program}, {"error", spawned.error().message()}});
    }
    return std::nullopt;
}

}  // namespace tolvane::audio
