#include "audio/system_speech.hpp"

#include <mutex>
#include <vector>

#include "audio/xdg_runtime_dir.hpp"
#include "infra/log.hpp"

namespace tolvane::audio {
namespace {

constexpr std::string_view TARGET = "tts";
constexpr std::chrono::milliseconds EXIT_POLL{20};

constexpr CandidateWords SPEECH_WORDS = {.target = TARGET,
                                         .field = "cmd",
                                         .not_found = "command not found, skipping",
                                         .trying = "trying command",
                                         .failed = "command failed to spawn"};

// The previous speech process, after the cancel: whatever ends its wait in
// time counts as a clean exit; past the grace it is killed.
void end_previous_speech(ChildHandle& previous, const Clock& clock) {
    const Clock::Instant deadline = clock.monotonic_now() + PREVIOUS_SPEECH_GRACE;
    for (;;) {
        auto seen = previous.try_wait();
        if (!seen || *seen) {
            log::debug(TARGET, "previous process exited cleanly");
            return;
        }
        if (clock.monotonic_now() >= deadline) break;
        clock.sleep_for(EXIT_POLL);
    }
    log::warn(TARGET, "timeout waiting for previous process, killing");
    (void)previous.kill();
    (void)previous.wait();
}

}  // namespace

TextResult<ChildHandle> spawn_tts_process(const SystemAudio& audio, std::string_view text) {
    const std::string spoken(text);
    // "--" first: a text that begins with a dash is spoken, never read as an option.
    const std::vector<std::vector<std::string>> candidates = {
        {audio.program("spd-say").string(), "-w", "--", spoken},
        {audio.program("espeak-ng").string(), "--", spoken},
        {audio.program("espeak").string(), "--", spoken},
    };
    if (auto started = spawn_first_present(candidates, SPEECH_WORDS)) return std::move(*started);
    return std::unexpected<std::string>("No TTS engine found (tried spd-say, espeak-ng, espeak)");
}

void cancel_speech_dispatcher(const SystemAudio& audio) {
    const std::string spd_say = audio.program("spd-say").string();
    if (!program_present(spd_say)) return;
    const std::string xdg_runtime = resolve_xdg_runtime_dir();
    log::write(log::Level::Debug, TARGET, "sending spd-say -S", {{"xdg_runtime", xdg_runtime}});
    auto cancel = ChildHandle::spawn(
        {.argv = {spd_say, "-S"}, .extra_env = {xdg_runtime_entry(xdg_runtime)}});
    if (!cancel) {
        log::write(log::Level::Warn, TARGET, "spd-say -S failed",
                   {{"error", cancel.error().message()}});
        return;
    }
    auto ended = cancel->wait();
    if (!ended) {
        log::write(log::Level::Warn, TARGET, "spd-say -S failed",
                   {{"error", ended.error().message()}});
        return;
    }
    log::write(log::Level::Debug, TARGET, "spd-say -S exited", {{"status", ended->text()}});
}

TextResult<void> speak_text(AudioPlaybackState& state, const SystemAudio& audio,
                            std::string_view text) {
    log::write(log::Level::Debug, TARGET, "speak_text called", {{"text_len", text.size()}});
    const std::lock_guard lock(state.lock);
    if (std::optional<ChildHandle> previous = std::exchange(state.child, std::nullopt)) {
        log::debug(TARGET, "stopping previous speech");
        cancel_speech_dispatcher(audio);
        end_previous_speech(*previous, audio.clock);
    }
    TextResult<ChildHandle> spawned = spawn_tts_process(audio, text);
    if (!spawned) return std::unexpected(std::move(spawned).error());
    log::write(log::Level::Debug, TARGET, "spawned TTS process",
               {{"pid", spawned->id().value_or(0)}});
    state.child.emplace(std::move(*spawned));
    return {};
}

void stop_speaking(AudioPlaybackState& state, const SystemAudio& audio) {
    log::debug(TARGET, "stop_speaking called");
    const std::lock_guard lock(state.lock);
    if (std::optional<ChildHandle> child = std::exchange(state.child, std::nullopt)) {
        log::debug(TARGET, "killing child process");
        kill_and_reap(std::move(child));
    }
    cancel_speech_dispatcher(audio);
    log::debug(TARGET, "speech stopped");
}

bool is_speaking(AudioPlaybackState& state) {
    const std::lock_guard lock(state.lock);
    if (!state.child) return false;
    auto seen = state.child->try_wait();
    if (seen && !*seen) return true;
    if (seen) {
        log::write(log::Level::Debug, TARGET, "is_speaking: child exited",
                   {{"status", (*seen)->text()}});
    } else {
        log::write(log::Level::Warn, TARGET, "is_speaking: try_wait error",
                   {{"error", seen.error().message()}});
    }
    state.child.reset();
    return false;
}

}  // namespace tolvane::audio
