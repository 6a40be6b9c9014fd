/*
 * Builds progress records and passes them to one process-wide emitter that can be replaced while
 * the program runs. The setter and the sender share a single slot under its mutex. Each send holds
 * its own shared_ptr, so a replaced emitter lives on until the sends that use it have ended.
 */
#include "imagegen_figcount/download_progress.hpp"

#include <memory>
#include <mutex>
#include <string>

#include "infra/log.hpp"

namespace tolvane::imagegen::figcount {
namespace {

// Copied out under the lock and called without it, so a slow sink holds no one else up.
struct InstalledEmitter {
    std::mutex mutex;
    std::shared_ptr<const DownloadProgressEmitter> emitter;
};

InstalledEmitter& installed() {
    // Built on first use; C++ runs this initialisation once even when threads race to it.
    static InstalledEmitter slot;
    return slot;
}

}  // namespace

// The byte count multiplies before it divides, which keeps the precision: 33 percent of 250 bytes
// gives 8250 / 100 = 82, where dividing first would give 66.
FigcountDownloadProgress progress_at(const ProgressFile& file, std::uint8_t percent) {
    return FigcountDownloadProgress{
        .file = std::string(file.file_name),
        .file_index = file.index,
        .file_count = file.count,
        .downloaded_bytes = std::uint64_t{percent} * file.total_bytes / 100,
        .total_bytes = file.total_bytes,
        .percent = percent,
    };
}

void set_download_progress_emitter(DownloadProgressEmitter emitter) {
    // An empty function is stored as a null pointer, which the sender can test; calling an empty
    // std::function would throw.
    auto shared =
        emitter ? std::make_shared<const DownloadProgressEmitter>(std::move(emitter)) : nullptr;
    const std::lock_guard lock(installed().mutex);
    installed().emitter = std::move(shared);
}

void emit_download_progress(const FigcountDownloadProgress& progress) {
    std::shared_ptr<const DownloadProgressEmitter> emitter;
    {
        const std::lock_guard lock(installed().mutex);
        emitter = installed().emitter;
    }
    TextResult<void> sent =
        emitter ? (*emitter)(progress) : std::unexpected<std::string>("no event emitter installed");
    if (!sent) {
        log::write(log::Level::Debug, "figcount", "download progress event dropped",
                   {{"error", sent.error()}});
    }
}

}  // namespace tolvane::imagegen::figcount
