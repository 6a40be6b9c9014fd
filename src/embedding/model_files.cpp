/*
 * Chooses between the two model files by the machine's memory and finds the one that is on disk.
 * Downloading asks only for the preferred name, while finding also accepts the other file, so a
 * model fetched under a different memory reading still loads.
 */
#include "embedding/model_files.hpp"

#include "memory/budget.hpp"
#include "model_download/blocking_files.hpp"

namespace tolvane::embedding {
namespace {

constexpr std::string_view EXTENSION = ".gguf";
constexpr std::uint64_t Q8_MIN_RAM_GB = 17;

}  // namespace

std::filesystem::path embedding_model_dir(const std::filesystem::path& app_dir) {
    return app_dir / "ckpt" / MODEL_ID;
}

std::string_view preferred_model_file(const memory::SystemMemoryReader& memory) {
    return memory::read_total_ram_gb(memory) >= Q8_MIN_RAM_GB ? Q8_FILE : Q4_FILE;
}

ModelFile model_file_in(const std::filesystem::path& folder, std::string_view file) {
    std::string_view name = file;
    // "probe-4b-q8.gguf" gives the name "probe-4b-q8"; a name without the extension is kept whole.
    if (name.ends_with(EXTENSION)) name.remove_suffix(EXTENSION.size());
    return {folder / file, std::string(name)};
}

std::optional<ModelFile> find_model_file(const local_llm::ModelShelf& shelf) {
    const std::string_view preferred = preferred_model_file(shelf.memory);
    // The order matters: the first file present wins, so the preferred one is tried first.
    for (const std::string_view file : {preferred, preferred == Q8_FILE ? Q4_FILE : Q8_FILE}) {
        ModelFile candidate = model_file_in(shelf.folder, file);
        if (local_llm::shelf_has(shelf, candidate.path)) return candidate;
    }
    return std::nullopt;
}

}  // namespace tolvane::embedding
