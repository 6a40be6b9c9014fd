#pragma once
// The hand-over of finished chunk files from a message's generation task to
// its playback loop: a queue of one path whose two sides close on their
// own. A full queue holds the generation back, so it runs at most one queued
// chunk (and one waiting for room) ahead of the one playing.
//
// Errors: none; a closed side shows in the results.
// Threads: one sender and one receiver, each on its own thread; close from
// either.

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>

namespace tolvane::local_tts::speech {

class ChunkQueue {
public:
    // Waits while a path is queued. False, and the path not taken, once the
    // receiving side has closed.
    bool send(std::filesystem::path path);
    // Waits while nothing is queued and the sending side is open; nullopt
    // once the sending side has closed and nothing is left.
    std::optional<std::filesystem::path> receive();

    void close_sending();
    // Wakes a sender waiting for room; what is still queued stays unread.
    void close_receiving();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<std::filesystem::path> m_queued;
    bool m_sending_closed = false;
    bool m_receiving_closed = false;
};

}  // namespace tolvane::local_tts::speech
