#pragma once
// The two local model files and the context each gets: the main model is
// chosen by the machine's total memory, the retrieval (RAG) pipeline always
// runs the small file with a context of its own. Total memory is read afresh
// through the reader on every call; nothing caches it.
//
// Errors: none; a name outside the table gets a conservative fallback.
// Threads: any; no shared state.

#include <cstdint>
#include <string_view>

#include "memory/system_memory.hpp"

namespace tolvane::local_llm {

inline constexpr std::string_view SMALL_MODEL_FILE = "logit-q4.gguf";
inline constexpr std::string_view LARGE_MODEL_FILE = "logit-4b-q4.gguf";
// The cloud model id both files are published under.
inline constexpr std::string_view MODEL_ID = "logit";

enum class ModelTier { Small, Large };

// "Small" or "Large", as log fields show a tier.
std::string_view debug_text(ModelTier tier);

struct LlmContextConfig {
    // Length of every llama context made for the model, in tokens; never 0.
    std::uint32_t ctx_size = 0;
    // The most tokens one answer may generate.
    std::uint32_t n_predict = 0;
    // The most tokens a reasoning section may take: 0 none, negative no limit.
    std::int32_t reasoning_budget = 0;
    ModelTier tier = ModelTier::Small;

    friend bool operator==(const LlmContextConfig&, const LlmContextConfig&) = default;
};

struct ModelVariant {
    std::string_view file;
    LlmContextConfig config;

    friend bool operator==(const ModelVariant&, const ModelVariant&) = default;
};

// The main model for a machine of `ram_gb` whole GiB: the small file under
// 12, the large one with a 32768 context from 12, with 65536 from 16.
ModelVariant model_variant_for_ram(std::uint64_t ram_gb);
// The other file of the pair, configured for this machine (the large file's
// context still follows `ram_gb`; the small file's never does).
ModelVariant other_variant(std::string_view file, std::uint64_t ram_gb);
// 32768 from 16 GiB, else 8192.
std::uint32_t rag_context_size_for_ram(std::uint64_t ram_gb);

// The two above on the machine's memory now, each logging its choice at INFO
// under `llm` ("model variant selected", "RAG context selected").
ModelVariant select_model_variant(const memory::SystemMemoryReader& memory);
struct RagContext {
    std::string_view file;
    std::uint32_t ctx_size = 0;
};
RagContext rag_context_size(const memory::SystemMemoryReader& memory);

// By model name, byte for byte: "logit-4b-q4" and "logit-q4" have their
// rows; any other name gets 4096/1024/0/Small and an ERROR line.
LlmContextConfig context_config_for_model(std::string_view model_name);

// The small model's configuration with the RAG context: n_predict is
// min(ctx_size / 2, the small model's) but never below 512.
LlmContextConfig rag_pipeline_config(std::uint32_t rag_ctx_size);

}  // namespace tolvane::local_llm
