/*
 * Plays a file through an external player process and reports how it ended. play_audio_native
 * checks the file and sends play_now to the blocking pool, which claims the shared slot, starts
 * the player, stores it and polls it until it ends. The owner number from the claim tells a
 * playback whether the slot is still its own. Shared state is touched only under state.lock, which
 * is free while the poll sleeps or the player starts.
 */
#include "audio/native_playback.hpp"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "audio/preview_cleanup.hpp"
#include "audio/system_player.hpp"
#include "infra/log.hpp"
#include "infra/path_scrub.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view TARGET = "audio";

std::uintmax_t file_size_or_zero(const fs::path& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    return error ? 0 : size;
}

// Follows the claim's child until it ends, the limit passes, or another
// command takes the slot (a stop, a newer start, or is_speaking seeing the end).
TextResult<void> follow_playback(AudioPlaybackState& state, const SystemAudio& audio,
                                 std::uint64_t owner, PreviewCleanup cleanup) {
    const Clock::Instant deadline = audio.clock.monotonic_now() + audio.playback_limit;
    for (;;) {
        // Sleeping comes before locking, so a stop or a newer playback can take the slot between
        // polls.
        audio.clock.sleep_for(PLAYBACK_POLL);
        std::unique_lock lock(state.lock);
        // Checked before the child is touched, since the slot may by now be empty or hold another
        // command's player.
        if (!holds_child_of(state, owner)) {
            log::debug(TARGET, "playback was stopped");
            return {};
        }
        auto seen = state.child->try_wait();
        // Only a successful poll without an exit status means still running; a failed poll falls
        // through and is reported below.
        if (seen && !*seen) {
            // The deadline is tested after the poll, so a player that has already ended is judged
            // by its exit status even when the limit has passed.
            if (audio.clock.monotonic_now() < deadline) continue;
            kill_and_reap(std::exchange(state.child, std::nullopt));
            std::string failure = fmt::format(
                "Audio player did not finish within {} seconds and was stopped",
                std::chrono::duration_cast<std::chrono::seconds>(audio.playback_limit).count());
            log::warn(TARGET, "{}", failure);
            return std::unexpected(std::move(failure));
        }
        // The slot is emptied under the lock, then the lock is dropped so that logging and
        // cleaning the folder hold nobody up.
        state.child.reset();
        lock.unlock();
        if (!seen) {
            return std::unexpected(
                fmt::format("Failed to wait on audio player: {}", seen.error().message()));
        }
        if (!(*seen)->success()) {
            std::string failure =
                fmt::format("Audio player exited with status {}", (*seen)->text());
            log::warn(TARGET, "{}", failure);
            return std::unexpected(std::move(failure));
        }
        log::debug(TARGET, "playback succeeded");
        if (cleanup == PreviewCleanup::Clean) clean_audio_preview_dir(audio.preview_dir);
        return {};
    }
}

// Runs on the blocking pool.
KindedResult<void> play_now(AudioPlaybackState& state, const SystemAudio& audio,
                            std::string_view file_path, PreviewCleanup cleanup) {
    std::uint64_t owner = 0;
    {
        const std::lock_guard lock(state.lock);
        SlotClaim claim = claim_slot(state);
        owner = claim.owner;
        // The previous player is ended before the new one starts, so the two do not sound
        // together.
        kill_and_reap(std::move(claim.previous));
    }
    // Starting happens without the lock, so another command may claim the slot meanwhile; the
    // owner passed to fill_slot below detects that.
    ChildHandle player = TRY(play_with_system_player(audio, file_path));
    log::write(log::Level::Debug, TARGET, "spawned player process",
               {{"pid", player.id().value_or(0)}});
    {
        const std::lock_guard lock(state.lock);
        // A refusal means that this playback was superseded, which counts as stopped and not as a
        // failure.
        if (!fill_slot(state, owner, std::move(player))) {
            log::debug(TARGET, "playback was stopped");
            return {};
        }
    }
    return follow_playback(state, audio, owner, cleanup);
}

}  // namespace

KindedResult<void> play_audio_native(AudioPlaybackState& state, const SystemAudio& audio,
                                     std::string_view file_path, PreviewCleanup cleanup) {
    const fs::path path(file_path);
    const std::string scrubbed = infra::telemetry::scrub_path(path);
    log::write(log::Level::Debug, TARGET, "play_audio_native called", {{"path", scrubbed}});
    std::error_code error;
    // With the error code overload a failed lookup does not throw; it gives false and is reported
    // as not found.
    if (!fs::exists(path, error)) {
        log::write(log::Level::Warn, TARGET, "audio file not found", {{"path", scrubbed}});
        return std::unexpected(fmt::format("Audio file not found: {}", file_path));
    }
    log::write(log::Level::Debug, TARGET, "file exists", {{"size", file_size_or_zero(path)}});
    // The lambda borrows the arguments by reference, so they must stay alive until the playback
    // has ended.
    return run_blocking(audio, [&] { return play_now(state, audio, file_path, cleanup); });
}

TextResult<void> stop_audio_native(AudioPlaybackState& state) {
    const std::lock_guard lock(state.lock);
    std::optional<ChildHandle> child = release_slot(state);
    // Stopping when nothing plays succeeds, so callers need not check first.
    if (!child) return {};
    log::debug(TARGET, "stopping native playback");
    // The child has already left the slot, so the following playback sees at its next poll that it
    // was stopped.
    if (auto killed = child->kill(); !killed) {
        return std::unexpected(
            fmt::format("Failed to kill audio player: {}", killed.error().message()));
    }
    (void)child->wait();
    log::debug(TARGET, "native playback stopped");
    return {};
}

}  // namespace tolvane::audio
