/*
 * Runs a producer and a consumer over one ChunkQueue: generate_chunks voices chunks into files on
 * the waiting executor, and speak_message plays them on the calling thread through play_chunk. The
 * shared stop flag ends both sides, and closing either end of the queue tells the other to finish.
 * The caller closes its end and then joins the task before it sends the last status, removes the
 * folder and returns.
 */
#include "local_tts_speech/speak_message.hpp"

#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "infra/atomic_write.hpp"
#include "infra/remove_tree.hpp"
#include "infra/task.hpp"
#include "local_tts/chunk_text.hpp"
#include "local_tts_speech/chunk_queue.hpp"
#include "local_tts_speech/merge_short_chunks.hpp"
#include "local_tts_speech/readiness.hpp"
#include "wav/wav_writer.hpp"

namespace tolvane::local_tts::speech {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t MESSAGE_CHUNK_BYTES = 200;

void remove_quietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// The generation task's hold on the sending side: it closes when the task
// ends, and also when the runtime drops the task unrun, so the playback loop
// never waits for a chunk that cannot come.
class SendingSide {
public:
    explicit SendingSide(ChunkQueue& queue) : m_queue(&queue) {}
    // The moved-from object gives up the queue, so only the last holder closes it.
    SendingSide(SendingSide&& other) noexcept : m_queue(std::exchange(other.m_queue, nullptr)) {}
    SendingSide& operator=(SendingSide&&) = delete;
    ~SendingSide() {
        if (m_queue) m_queue->close_sending();
    }

    ChunkQueue& queue() const { return *m_queue; }

private:
    ChunkQueue* m_queue;
};

// Holds only references to speak_message's arguments and locals, so the task must be joined before
// that function returns.
struct Generation {
    const std::vector<std::string>& chunks;
    const SpokenMessage& message;
    const fs::path& folder;
    const std::atomic<bool>& stop_flag;
    const MessageServices& services;
};

void generate_chunks(const Generation& run, ChunkQueue& queue) {
    const std::size_t total = run.chunks.size();
    for (std::size_t i = 0; i < total; ++i) {
        if (run.stop_flag.load()) return;
        // Counted from 1 for the listener, while file names and error lines count from 0: the
        // first of three chunks is sent as 1/3 and written as msg_chunk_0.wav.
        run.services.send_status(Generating{.chunk = i + 1, .total = total});
        const std::string& chunk = run.chunks[i];
        Result<TextResult<std::string>> voiced =
            post_task(run.services.blocking, [&run, &chunk]() -> TextResult<std::string> {
                TextResult<TtsSamples> samples =
                    run.services.synthesize(chunk, run.message.voice, run.message.speed);
                if (!samples) return std::unexpected(std::move(samples.error()));
                return wav::encode_wav_pcm16(*samples, WAV_SAMPLE_RATE);
            }).get();
        // A stop may have come during the synthesis; its result, even an error, is then dropped
        // without a line or a file.
        if (run.stop_flag.load()) return;
        // The outer result fails when the job itself died, the inner one when the engine refused
        // the chunk.
        if (!voiced) {
            run.services.errors << "[local_tts] generation panicked on chunk " << i << ": "
                                << voiced.error().message() << '\n';
            return;
        }
        if (!*voiced) {
            run.services.errors << "[local_tts] generation error on chunk " << i << ": "
                                << voiced->error() << '\n';
            return;
        }
        fs::path file = run.folder / ("msg_chunk_" + std::to_string(i) + ".wav");
        if (!write_file_atomically(file, **voiced)) return;
        // A refused send means the playback side has closed, so voicing further chunks would be
        // wasted.
        if (!queue.send(std::move(file))) return;
    }
}

// Leave is for player failures only. A stopped chunk answers Next, and the caller's loop sees the
// flag itself.
enum class ChunkEnd { Next, Leave };

// Plays one handed-over chunk to its end or to a stop; the file is removed
// either way. A failure is kept in `failure` and leaves the loop.
ChunkEnd play_chunk(const fs::path& file, const std::atomic<bool>& stop_flag,
                    const MessageServices& services, std::optional<Rejection>& failure) {
    services.send_status(Playing{});
    KindedResult<std::unique_ptr<PlayingChunk>> started = services.start_player(file);
    if (!started) {
        remove_quietly(file);
        failure = std::move(started.error());
        return ChunkEnd::Leave;
    }
    PlayingChunk& player = **started;
    for (;;) {
        if (stop_flag.load()) {
            player.stop();
            break;
        }
        TextResult<bool> exited = player.has_exited();
        if (!exited) {
            failure = "Audio player error: " + exited.error();
            remove_quietly(file);
            return ChunkEnd::Leave;
        }
        if (*exited) break;
        // The poll interval also bounds the pause before a stop is noticed, about 50 ms.
        services.clock.sleep_for(MESSAGE_PLAYER_POLL);
    }
    remove_quietly(file);
    return ChunkEnd::Next;
}

}  // namespace

KindedResult<void> speak_message(std::atomic<bool>& stop_flag, const TtsStatus& status,
                                 const SpokenMessage& message,
                                 const TextResult<fs::path>& cache_dir,
                                 const MessageServices& services) {
    if (auto ready = require_ready(status); !ready) return ready;
    // Cleared only after the readiness check, so a refused message leaves a pending stop for
    // another one untouched.
    stop_flag.exchange(false);

    const std::vector<std::string> chunks =
        merge_short_chunks(chunk_text(message.text, MESSAGE_CHUNK_BYTES), MESSAGE_CHUNK_MIN_BYTES);
    services.send_status(Generating{.chunk = 0, .total = chunks.size()});

    if (!cache_dir) return std::unexpected("failed to get cache dir: " + cache_dir.error());
    const fs::path folder = *cache_dir / MESSAGE_DIR_NAME;
    // Clears chunk files left by an earlier run, since the names start again at 0 for each
    // message.
    remove_tree(folder);
    if (std::error_code error; !fs::create_directories(folder, error) && error) {
        return std::unexpected("failed to create message dir: " +
                               IoError::from_error_code(error).message());
    }

    ChunkQueue queue;
    const Generation run{.chunks = chunks,
                         .message = message,
                         .folder = folder,
                         .stop_flag = stop_flag,
                         .services = services};
    Task<void> generation =
        post_task(services.waiting, [&run, side = SendingSide(queue)]() mutable {
            // Moved into a local so that the sending side closes when the body ends. Left in the
            // closure, it would close only when the closure is destroyed, and the loop below could
            // wait for that.
            const SendingSide mine = std::move(side);
            generate_chunks(run, mine.queue());
        });

    std::optional<Rejection> failure;
    // Ends by itself once the sending side is closed and no file is left, which is the normal end
    // of a message.
    while (std::optional<fs::path> file = queue.receive()) {
        if (stop_flag.load()) {
            remove_quietly(*file);
            break;
        }
        if (play_chunk(*file, stop_flag, services, failure) == ChunkEnd::Leave) break;
    }
    // Must come before the join: after an early break the task may be waiting to send into a full
    // queue, and would never end.
    queue.close_receiving();
    (void)generation.get();

    if (stop_flag.load()) {
        services.send_status(Cancelled{});
    } else {
        services.send_status(Done{});
    }
    // Safe only after the join, as the task writes into this folder; it also takes away a file
    // that was handed over but never received.
    remove_tree(folder);
    if (failure) return std::unexpected(std::move(*failure));
    return {};
}

}  // namespace tolvane::local_tts::speech
