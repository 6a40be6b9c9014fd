#pragma once
// The one application-wide state of the local language model (managed
// state): its status, which the interface follows on "logit:status"; the
// main and RAG pipeline slots; the chat abort flag; the generation stop flag
// an unload raises; and the load and download locks, taken in the order
// download before load. Every part is its own shared handle, so a task can
// keep one part without the rest.
//
// A generation holds its pipeline's slot for its whole run and passes
// `generation_stop` as its stop flag; unload_pipelines raises it, so an unload
// waits for a running generation only until its next token.
//
// Errors: none. Threads: any but the main thread for whatever waits on a lock;
// the status and the slots are taken one at a time, never two at once.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "infra/status_cell.hpp"
#include "local_llm/pipeline.hpp"
#include "local_llm/records.hpp"

namespace tolvane::local_llm {

using StatusCell = tolvane::StatusCell<LlmStatus>;
// Sends a status to the interface; its failures are the sender's to drop.
using StatusEmitter = StatusCell::Emitter;

struct PipelineSlot {
    std::mutex mutex;
    std::optional<LlmPipeline> pipeline;
};

struct LlmState {
    explicit LlmState(StatusEmitter emit = {});

    std::shared_ptr<StatusCell> status;
    std::shared_ptr<PipelineSlot> main_slot = std::make_shared<PipelineSlot>();
    std::shared_ptr<PipelineSlot> rag_slot = std::make_shared<PipelineSlot>();
    std::shared_ptr<std::atomic<bool>> generation_stop = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> chat_abort = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::mutex> load_lock = std::make_shared<std::mutex>();
    std::shared_ptr<std::mutex> download_lock = std::make_shared<std::mutex>();
    // The application's shutting-down flag (the set-up hook shares its own);
    // heavy work refuses to start once it is up.
    std::shared_ptr<const std::atomic<bool>> shutting_down =
        std::make_shared<const std::atomic<bool>>(false);
};

// logit_info's answer: "CUDA" and the main pipeline's name, or "none" and
// "not loaded" while the main slot is empty. Waits for a generation that
// holds the slot.
LlmInfo llm_info(LlmState& state);

// Empties both slots, raising the stop flag first so that a running
// generation ends at its next token instead of its last. The caller holds
// the load lock, so no load fills a slot meanwhile.
void unload_pipelines(LlmState& state);

// The memory manager's unload of the service `llm`: under the load lock,
// both pipelines dropped and `Downloaded` stored without an event.
void unload_for_memory(LlmState& state);

}  // namespace tolvane::local_llm
