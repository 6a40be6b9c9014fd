#pragma once
// Where the local model files live and which of them is on disk: the folder
// ckpt/logit of the application directory, the two files directly in it.
//
// Errors: find_downloaded_model treats a failed existence check as a missing
// file and never fails.
// Threads: any thread but the one that runs `blocking`'s work; the checks
// themselves run on `blocking`, or on the calling thread for a shelf without
// one (work already on the blocking pool).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "infra/executor.hpp"
#include "infra/result.hpp"
#include "local_llm/model_variants.hpp"
#include "memory/system_memory.hpp"

namespace tolvane::local_llm {

// One model file ready to be loaded.
struct ModelSpec {
    std::filesystem::path path;
    // The file name without a trailing ".gguf".
    std::string model_name;
    LlmContextConfig config;

    friend bool operator==(const ModelSpec&, const ModelSpec&) = default;
};

// The model folder under an application directory.
std::filesystem::path llm_model_dir(const std::filesystem::path& app_dir);

ModelSpec build_model_spec(const std::filesystem::path& folder, std::string_view file,
                           const LlmContextConfig& config);

// What the search for a model file reads.
struct ModelShelf {
    std::filesystem::path folder;
    memory::SystemMemoryReader memory = memory::read_system_memory;
    Executor* blocking = nullptr;  // null: the checks run on the calling thread
};

// The shelf with its checks on the calling thread, for a job on the blocking pool.
ModelShelf checked_here(const ModelShelf& shelf);

// Whether `path` is there, checked where the shelf says; a failed check is false.
bool shelf_has(const ModelShelf& shelf, const std::filesystem::path& path);

// The memory-selected file when it is there (logging "model variant
// selected"), else the other file of the pair with its own configuration,
// else none.
std::optional<ModelSpec> find_downloaded_model(const ModelShelf& shelf);

}  // namespace tolvane::local_llm
