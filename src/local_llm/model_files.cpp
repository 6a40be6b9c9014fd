/*
 * Finds which of the two local model files is present and pairs it with the configuration it will
 * be loaded under. The search tries the file chosen by total memory, then the other one; both
 * checks go through shelf_has, which picks the thread they run on. No state is kept here between
 * calls.
 */
#include "local_llm/model_files.hpp"

#include <system_error>

#include "infra/task.hpp"
#include "memory/budget.hpp"
#include "model_download/blocking_files.hpp"

namespace tolvane::local_llm {
namespace {

constexpr std::string_view EXTENSION = ".gguf";

bool exists_or_false(const ModelShelf& shelf, std::string_view file) {
    return shelf_has(shelf, shelf.folder / file);
}

}  // namespace

ModelShelf checked_here(const ModelShelf& shelf) {
    // With no executor, shelf_has checks directly. A job already on the pool would otherwise wait
    // for a second job on that same pool.
    return {.folder = shelf.folder, .memory = shelf.memory, .blocking = nullptr};
}

bool shelf_has(const ModelShelf& shelf, const std::filesystem::path& path) {
    auto exists = shelf.blocking ? model_download::model_file_exists(*shelf.blocking, path)
                                 : model_download::file_exists(path);
    // An error and a plain no both come out false, so a caller cannot tell a failed check from an
    // absent file.
    return exists && *exists;
}

std::filesystem::path llm_model_dir(const std::filesystem::path& app_dir) {
    return app_dir / "ckpt" / "logit";
}

ModelSpec build_model_spec(const std::filesystem::path& folder, std::string_view file,
                           const LlmContextConfig& config) {
    std::string_view name = file;
    // "logit-q4.gguf" becomes "logit-q4", the form context_config_for_model compares; a name
    // without the suffix is kept whole.
    if (name.ends_with(EXTENSION)) name.remove_suffix(EXTENSION.size());
    return ModelSpec{folder / file, std::string(name), config};
}

std::optional<ModelSpec> find_downloaded_model(const ModelShelf& shelf) {
    const ModelVariant selected = select_model_variant(shelf.memory);
    if (exists_or_false(shelf, selected.file)) {
        return build_model_spec(shelf.folder, selected.file, selected.config);
    }
    // Read again: the other large variant follows the memory as it is now.
    const ModelVariant other =
        other_variant(selected.file, memory::read_total_ram_gb(shelf.memory));
    if (exists_or_false(shelf, other.file)) {
        return build_model_spec(shelf.folder, other.file, other.config);
    }
    return std::nullopt;
}

}  // namespace tolvane::local_llm
