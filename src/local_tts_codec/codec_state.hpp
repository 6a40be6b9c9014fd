#pragma once
// The one application-wide state of the codec engine (managed state): its
// status, which the interface follows on "codec:status"; the engine slot,
// held for the whole of a load or a generation; and the model-files gate,
// which keeps a download and a deletion of the model folder apart. Every
// part is its own shared handle, so a task can keep one part without the
// rest.
//
// Lock order: the memory manager's heavy-service slot (when taken), then the
// engine slot. The status is held only for one update and its event, never
// together with the engine slot. The gate is taken before the status and
// never while the engine slot is held.
// Threads: whatever waits on the engine slot runs on the blocking pool.

#include <memory>
#include <mutex>

#include "infra/status_cell.hpp"
#include "local_tts_codec/engine_calls.hpp"
#include "local_tts_codec/records.hpp"

namespace tolvane::local_tts_codec {

using CodecStatusCell = StatusCell<CodecTtsStatus>;

struct EngineSlot {
    std::mutex mutex;
    std::shared_ptr<CodecEngine> engine;
};

// Which of the two jobs on the model folder runs: a download, or deletions
// (several may overlap; each removes the same folder).
class ModelFilesGate {
public:
    enum class Job { Download, Delete };

    // Starts `job` unless the other kind, or another download, runs; under
    // `accept` (called with the gate held) a download may still decline.
    // Answers whether the job started; a started job ends with finish().
    template <class Accept>
    bool try_start(Job job, const Accept& accept) {
        const std::lock_guard lock(m_mutex);
        if (m_downloading || (job == Job::Download && m_deleting > 0)) return false;
        if (!accept()) return false;
        if (job == Job::Download) {
            m_downloading = true;
        } else {
            ++m_deleting;
        }
        return true;
    }
    void finish(Job job) {
        const std::lock_guard lock(m_mutex);
        if (job == Job::Download) {
            m_downloading = false;
        } else {
            --m_deleting;
        }
    }

private:
    std::mutex m_mutex;
    bool m_downloading = false;
    int m_deleting = 0;
};

struct CodecTtsState {
    explicit CodecTtsState(CodecStatusCell::Emitter emit = {});

    std::shared_ptr<CodecStatusCell> status;
    std::shared_ptr<EngineSlot> engine = std::make_shared<EngineSlot>();
    std::shared_ptr<ModelFilesGate> files = std::make_shared<ModelFilesGate>();
};

// The memory manager's unload of tts_codec: waits for the engine slot (a
// running generation ends first), drops the engine, then stores idle
// without an event.
void codec_unload_action(EngineSlot& engine, CodecStatusCell& status);

// Takes the engine out under the slot's lock and frees it outside the lock.
void drop_engine(EngineSlot& engine);

}  // namespace tolvane::local_tts_codec
