/*
 * Derives the model folder and judges its contents from file metadata. The installed check needs
 * every file at its exact length, while the byte sum takes whatever it can read, so a folder
 * holding one of two files reports bytes yet is not installed.
 */
#include "imagegen_figcount/model_files.hpp"

#include <system_error>

namespace tolvane::imagegen::figcount {

std::filesystem::path models_dir(const std::filesystem::path& app_dir) {
    return app_dir / "ckpt" / "artscore" / "onnx";
}

bool models_installed(const std::filesystem::path& dir, ModelTable models) {
    if (!tolvane::figcount::pinned(models)) return false;
    for (const tolvane::figcount::Model& model : models) {
        const std::filesystem::path path = dir / model.file_name;
        std::error_code error;
        // The error_code overloads make a missing or unreadable file a plain false instead of an
        // exception.
        if (!std::filesystem::is_regular_file(path, error) || error) return false;
        const std::uintmax_t length = std::filesystem::file_size(path, error);
        if (error || length != model.bytes) return false;
    }
    return true;
}

std::uint64_t bytes_on_disk(const std::filesystem::path& dir, ModelTable models) {
    std::uint64_t total = 0;
    for (const tolvane::figcount::Model& model : models) {
        std::error_code error;
        const std::filesystem::path path = dir / model.file_name;
        // A folder in a file's place has no length to count.
        if (!std::filesystem::is_regular_file(path, error)) continue;
        const std::uintmax_t length = std::filesystem::file_size(path, error);
        // On failure file_size returns the largest uintmax_t, which would wrap the sum if it were
        // added.
        if (!error) total += length;
    }
    return total;
}

std::uint64_t pinned_total(ModelTable models) {
    std::uint64_t total = 0;
    for (const tolvane::figcount::Model& model : models) total += model.bytes;
    return total;
}

}  // namespace tolvane::imagegen::figcount
