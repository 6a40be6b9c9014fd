/*
 * Maps total memory to a model file and a context configuration by fixed thresholds. The functions
 * that take `ram_gb` are pure; select_model_variant and rag_context_size read the memory, apply
 * them and log the choice. The lookup by model name is separate from memory and also supplies the
 * base row for the RAG configuration.
 */
#include "local_llm/model_variants.hpp"

#include <algorithm>

#include "infra/log.hpp"
#include "memory/budget.hpp"

namespace tolvane::local_llm {
namespace {

constexpr std::string_view TARGET = "llm";

// Values follow the field order of LlmContextConfig: ctx_size, n_predict, reasoning_budget, tier.
// In each row n_predict is at most a quarter of ctx_size, which leaves the rest for the prompt.
constexpr LlmContextConfig SMALL{16384, 2048, 0, ModelTier::Small};
constexpr LlmContextConfig LARGE_STANDARD{32768, 8192, 2048, ModelTier::Large};
constexpr LlmContextConfig LARGE_PERFORMANCE{65536, 16384, 4096, ModelTier::Large};
constexpr LlmContextConfig FALLBACK{4096, 1024, 0, ModelTier::Small};

constexpr std::uint64_t LARGE_MODEL_FROM_GB = 12;
constexpr std::uint64_t LARGEST_CONTEXT_FROM_GB = 16;

// Has no lower bound of its own: other_variant can ask for the large file on an 8 GiB machine,
// which then gets LARGE_STANDARD.
LlmContextConfig large_config(std::uint64_t ram_gb) {
    return ram_gb >= LARGEST_CONTEXT_FROM_GB ? LARGE_PERFORMANCE : LARGE_STANDARD;
}

}  // namespace

std::string_view debug_text(ModelTier tier) {
    return tier == ModelTier::Large ? "Large" : "Small";
}

ModelVariant model_variant_for_ram(std::uint64_t ram_gb) {
    if (ram_gb < LARGE_MODEL_FROM_GB) return {SMALL_MODEL_FILE, SMALL};
    return {LARGE_MODEL_FILE, large_config(ram_gb)};
}

ModelVariant other_variant(std::string_view file, std::uint64_t ram_gb) {
    // Any name but the large file's, an unknown one included, yields the large variant.
    if (file == LARGE_MODEL_FILE) return {SMALL_MODEL_FILE, SMALL};
    return {LARGE_MODEL_FILE, large_config(ram_gb)};
}

std::uint32_t rag_context_size_for_ram(std::uint64_t ram_gb) {
    return ram_gb >= LARGEST_CONTEXT_FROM_GB ? 32768 : 8192;
}

ModelVariant select_model_variant(const memory::SystemMemoryReader& memory) {
    const std::uint64_t ram_gb = memory::read_total_ram_gb(memory);
    const ModelVariant variant = model_variant_for_ram(ram_gb);
    log::write(log::Level::Info, TARGET, "model variant selected",
               {{"ram_gb", ram_gb},
                {"model", variant.file},
                {"ctx_size", variant.config.ctx_size},
                {"n_predict", variant.config.n_predict},
                {"reasoning_budget", variant.config.reasoning_budget},
                {"tier", debug_text(variant.config.tier)}});
    return variant;
}

RagContext rag_context_size(const memory::SystemMemoryReader& memory) {
    const std::uint64_t ram_gb = memory::read_total_ram_gb(memory);
    const RagContext rag{SMALL_MODEL_FILE, rag_context_size_for_ram(ram_gb)};
    log::write(log::Level::Info, TARGET, "RAG context selected",
               {{"total_ram_gb", ram_gb}, {"ctx_size", rag.ctx_size}});
    return rag;
}

LlmContextConfig context_config_for_model(std::string_view model_name) {
    // Names are compared without the extension, so "logit-q4.gguf" would get FALLBACK. The large
    // name gives the 65536 context here whatever the memory is.
    if (model_name == "logit-4b-q4") return LARGE_PERFORMANCE;
    if (model_name == "logit-q4") return SMALL;
    log::write(log::Level::Error, TARGET, "unknown model \u2014 using conservative fallback config",
               {{"model_name", model_name}});
    return FALLBACK;
}

LlmContextConfig rag_pipeline_config(std::uint32_t rag_ctx_size) {
    LlmContextConfig config = context_config_for_model("logit-q4");
    config.ctx_size = rag_ctx_size;
    // For 8192 the half is 4096, so the small model's 2048 wins. The floor matters only below
    // 1024: a context of 600 gives max(512, 300) = 512.
    config.n_predict = std::max<std::uint32_t>(512, std::min(rag_ctx_size / 2, config.n_predict));
    return config;
}

}  // namespace tolvane::local_llm
