#pragma once
// Where the embedding model files live and which one is used: the folder
// ckpt/probe of the application directory holds "probe-4b-q8.gguf" (8-bit)
// and "probe-4b-q4.gguf" (4-bit). A machine with 17 GiB of memory or more
// prefers the 8-bit file; one with 16 GiB gets the 4-bit file. The other file
// is used when only it is on disk.
//
// Errors: none; a failed existence check reads as a missing file.
// Threads: any but a thread of the shelf's blocking executor, on which the
// checks run.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "local_llm/model_files.hpp"
#include "memory/system_memory.hpp"

namespace tolvane::embedding {

inline constexpr std::string_view MODEL_ID = "probe";
inline constexpr std::string_view Q8_FILE = "probe-4b-q8.gguf";
inline constexpr std::string_view Q4_FILE = "probe-4b-q4.gguf";

struct ModelFile {
    std::filesystem::path path;
    // The file name without ".gguf", as the logs name the model.
    std::string model_name;

    friend bool operator==(const ModelFile&, const ModelFile&) = default;
};

std::filesystem::path embedding_model_dir(const std::filesystem::path& app_dir);

std::string_view preferred_model_file(const memory::SystemMemoryReader& memory);

ModelFile model_file_in(const std::filesystem::path& folder, std::string_view file);

// The preferred file when it is on disk, else the other one, else none.
std::optional<ModelFile> find_model_file(const local_llm::ModelShelf& shelf);

}  // namespace tolvane::embedding
