#pragma once
// What a spoken message plays its chunks with: a started player that the
// playback loop polls and may stop. The system player stands behind it in
// the application, a scripted one in tests.
//
// Threads: one owner (the playback loop).

#include <filesystem>
#include <functional>
#include <memory>

#include "infra/rejection.hpp"
#include "infra/result.hpp"

namespace tolvane::local_tts::speech {

class PlayingChunk {
public:
    virtual ~PlayingChunk() = default;
    // Never blocks: true once the player has exited, whatever its exit
    // status; the error text when its state cannot be read.
    virtual TextResult<bool> has_exited() = 0;
    // Stops the player and waits for its exit; failures do not matter to
    // the caller, which is done with the chunk either way.
    virtual void stop() = 0;
};

// Starts playing a WAV file, or answers the player's error with its kind.
using StartChunkPlayer =
    std::function<KindedResult<std::unique_ptr<PlayingChunk>>(const std::filesystem::path& file)>;

}  // namespace tolvane::local_tts::speech
