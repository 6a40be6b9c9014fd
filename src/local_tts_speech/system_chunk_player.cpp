/*
 * Adapts the system player's child process to the PlayingChunk interface that the message's
 * playback loop polls and stops.
 */
#include "local_tts_speech/system_chunk_player.hpp"

#include <utility>

#include "audio/system_player.hpp"

namespace tolvane::local_tts::speech {
namespace {

class SystemPlayingChunk final : public PlayingChunk {
public:
    explicit SystemPlayingChunk(ChildHandle player) : m_player(std::move(player)) {}

    TextResult<bool> has_exited() override {
        auto status = m_player.try_wait();
        if (!status) return std::unexpected(status.error().message());
        // try_wait gives an empty optional while the process runs, so any exit status at all, zero
        // or not, reads as true.
        return status->has_value();
    }

    // A failed kill is ignored, for instance when the player has already ended.
    void stop() override { (void)m_player.kill(); }

private:
    ChildHandle m_player;
};

}  // namespace

StartChunkPlayer system_chunk_player(const audio::SystemAudio& audio) {
    // Captured by copy, so the returned function may outlive the caller's `audio`.
    return [audio](
               const std::filesystem::path& file) -> KindedResult<std::unique_ptr<PlayingChunk>> {
        KindedResult<ChildHandle> started = audio::play_with_system_player(audio, file.string());
        if (!started) return std::unexpected(std::move(started.error()));
        return std::make_unique<SystemPlayingChunk>(std::move(*started));
    };
}

}  // namespace tolvane::local_tts::speech
