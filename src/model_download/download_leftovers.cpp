#include "model_download/download_leftovers.hpp"

#include <system_error>

#include "infra/atomic_write.hpp"

namespace tolvane::model_download {

namespace fs = std::filesystem;

// The downloads stream under their name plus ".tmp" (destination.hpp); the
// figure-count detector's download stages each file under its name plus ".part".
bool is_staged_download(const fs::path& path) {
    const fs::path extension = path.extension();
    return extension == ".tmp" || extension == ".part";
}

std::size_t sweep_download_leftovers(const fs::path& ckpt, Clock::WallTime now) {
    std::size_t removed = 0;
    std::error_code error;
    fs::recursive_directory_iterator entries(ckpt, fs::directory_options::skip_permission_denied,
                                             error);
    for (; !error && entries != fs::recursive_directory_iterator(); entries.increment(error)) {
        const fs::path& path = entries->path();
        if (!is_staged_download(path) || !is_abandoned_file(path, now)) continue;
        std::error_code remove_error;
        if (fs::remove(path, remove_error)) ++removed;
    }
    return removed;
}

}  // namespace tolvane::model_download
