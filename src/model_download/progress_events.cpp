#include "model_download/progress_events.hpp"

#include <memory>
#include <mutex>

#include "model_download/download_log.hpp"

namespace tolvane::model_download {

namespace {

// Copied out under the lock and called without it, so a slow sink holds no one else up.
struct InstalledEmitter {
    std::mutex mutex;
    std::shared_ptr<const ProgressEventEmitter> emitter;
};

InstalledEmitter& installed() {
    static InstalledEmitter slot;
    return slot;
}

}  // namespace

void set_progress_event_emitter(ProgressEventEmitter emitter) {
    auto shared =
        emitter ? std::make_shared<const ProgressEventEmitter>(std::move(emitter)) : nullptr;
    const std::lock_guard lock(installed().mutex);
    installed().emitter = std::move(shared);
}

void emit_progress_event(const ModelDownloadProgress& progress) {
    std::shared_ptr<const ProgressEventEmitter> emitter;
    {
        const std::lock_guard lock(installed().mutex);
        emitter = installed().emitter;
    }
    TextResult<void> sent =
        emitter ? (*emitter)(progress) : std::unexpected<std::string>("no event emitter installed");
    // One event follows every piece; a lost one is replaced by the next.
    if (!sent) download_log(log::Level::Debug, "progress event dropped", {{"error", sent.error()}});
}

}  // namespace tolvane::model_download
