/*
 * Speaks text through a system program whose process sits in the shared playback slot. Speaking
 * and stopping hop to the blocking pool and hold the slot's lock there from start to end, so two
 * requests cannot interleave between emptying the slot and filling it. A new speech first ends the
 * one in the slot, then spawns its own process and stores it; is_speaking polls that process and
 * clears the slot once it is gone.
 */
#include "audio/system_speech.hpp"

#include <mutex>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "audio/child_wait.hpp"
#include "audio/xdg_runtime_dir.hpp"
#include "infra/log.hpp"

namespace tolvane::audio {
namespace {

constexpr std::string_view TARGET = "tts";

constexpr CandidateWords SPEECH_WORDS = {.target = TARGET,
                                         .field = "cmd",
                                         .not_found = "command not found, skipping",
                                         .trying = "trying command",
                                         .failed = "command failed to spawn"};

// The previous process, after the cancel: whatever ends its wait in time
// counts as a clean exit; past the grace it is killed.
void end_previous_speech(ChildHandle previous, const Clock& clock) {
    if (wait_within(previous, clock, PREVIOUS_SPEECH_GRACE)) {
        log::debug(TARGET, "previous process exited cleanly");
        return;
    }
    log::warn(TARGET, "timeout waiting for previous process, killing");
    kill_and_reap(std::move(previous));
}

// Whole seconds, rounded down: a limit of 5 s gives "no exit within 5 seconds; killed", and 1500
// ms would read as 1.
std::string unfinished_text(std::chrono::nanoseconds limit) {
    return fmt::format("no exit within {} seconds; killed",
                       std::chrono::duration_cast<std::chrono::seconds>(limit).count());
}

// The bodies below run on the blocking pool.

TextResult<void> speak_now(AudioPlaybackState& state, const SystemAudio& audio,
                           std::string_view text) {
    // Kept through the cancel and the grace, so is_speaking can wait on it for seconds: up to 5
    // for the default cancel limit plus 2 for the grace.
    const std::lock_guard lock(state.lock);
    SlotClaim claim = claim_slot(state);
    if (claim.previous) {
        log::debug(TARGET, "stopping previous speech");
        // The cancel must come before the wait: it is what prompts the old process to end within
        // the grace.
        cancel_speech_dispatcher(audio);
        end_previous_speech(std::move(*claim.previous), audio.clock);
    }
    TextResult<ChildHandle> spawned = spawn_tts_process(audio, text);
    // The previous speech is already gone by now, so a failed spawn leaves the slot empty.
    if (!spawned) return std::unexpected(std::move(spawned).error());
    log::write(log::Level::Debug, TARGET, "spawned TTS process",
               {{"pid", spawned->id().value_or(0)}});
    // The lock has been held since the claim, so the claim still stands.
    fill_slot(state, claim.owner, std::move(*spawned));
    return {};
}

TextResult<void> stop_now(AudioPlaybackState& state, const SystemAudio& audio) {
    const std::lock_guard lock(state.lock);
    // An empty slot still goes on to the cancel below, which stops speech the dispatcher may be
    // playing without a process here.
    if (std::optional<ChildHandle> child = release_slot(state)) {
        log::debug(TARGET, "killing child process");
        kill_and_reap(std::move(child));
    }
    cancel_speech_dispatcher(audio);
    log::debug(TARGET, "speech stopped");
    return {};
}

}  // namespace

// spd-say hands the text to a daemon and would return early; -w keeps it running until the speech
// ends, so that is_speaking can judge by the process alone.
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
    // Three outcomes: empty when the limit passed, an error when the wait itself failed, otherwise
    // the exit status, which is logged without being judged.
    const auto ended = wait_within(*cancel, audio.clock, audio.cancel_limit);
    if (!ended) {
        kill_and_reap(std::move(*cancel));
        log::write(log::Level::Warn, TARGET, "spd-say -S failed",
                   {{"error", unfinished_text(audio.cancel_limit)}});
        return;
    }
    if (!*ended) {
        log::write(log::Level::Warn, TARGET, "spd-say -S failed",
                   {{"error", ended->error().message()}});
        return;
    }
    log::write(log::Level::Debug, TARGET, "spd-say -S exited", {{"status", (*ended)->text()}});
}

TextResult<void> speak_text(AudioPlaybackState& state, const SystemAudio& audio,
                            std::string_view text) {
    log::write(log::Level::Debug, TARGET, "speak_text called", {{"text_len", text.size()}});
    // The lambda borrows state, audio and text by reference, which holds because run_blocking
    // waits for the answer before returning.
    return run_blocking(audio, [&] { return speak_now(state, audio, text); });
}

void stop_speaking(AudioPlaybackState& state, const SystemAudio& audio) {
    log::debug(TARGET, "stop_speaking called");
    (void)run_blocking(audio, [&] { return stop_now(state, audio); });
}

bool is_speaking(AudioPlaybackState& state) {
    const std::lock_guard lock(state.lock);
    if (!state.child) return false;
    auto seen = state.child->try_wait();
    // A good answer without a status means still running; an exit and a failed poll both fall
    // through to clear the slot, so the next call answers false without polling.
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
