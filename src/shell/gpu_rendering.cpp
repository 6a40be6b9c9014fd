/*
 * Stops at the first entry named renderD... that access() grants for both reading and writing; an
 * error while opening or stepping through the folder ends the loop without throwing and gives
 * Unavailable.
 */
#include "shell/gpu_rendering.hpp"

#include <unistd.h>

#include <string>
#include <system_error>

namespace tolvane::shell {

GpuRendering gpu_rendering(const std::filesystem::path& dri_folder) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(dri_folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.starts_with("renderD") && ::access(entry->path().c_str(), R_OK | W_OK) == 0) {
            return GpuRendering::Available;
        }
    }
    return GpuRendering::Unavailable;
}

}  // namespace tolvane::shell
