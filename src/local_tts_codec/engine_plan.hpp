#pragma once
// Where each of the codec engine's four sessions runs: on ONNX Runtime's CUDA
// execution provider with a CudaEpConfig, or on the CPU when its entry is
// absent.
//
// Errors: none. Threads: plain values.

#include <cstdint>
#include <optional>
#include <string>

namespace tolvane::local_tts_codec {

struct CudaEpConfig {
    std::int32_t device_id = 0;
    // 0 leaves the session's CUDA arena without a limit.
    std::uint64_t mem_limit_bytes = 0;
    bool tf32 = false;
    bool conv1d_pad_to_nc1d = false;
    bool conv_algo_heuristic = false;

    bool operator==(const CudaEpConfig&) const = default;
};

struct EnginePlan {
    std::optional<CudaEpConfig> speech_encoder;
    std::optional<CudaEpConfig> embed_tokens;
    std::optional<CudaEpConfig> language_model;
    std::optional<CudaEpConfig> cond_decoder;
    // When present, every session writes a runtime profile under "{prefix}_{label}".
    std::optional<std::string> profile_prefix;

    // The same configuration for all four sessions, no profile.
    static EnginePlan all_on(const CudaEpConfig& config);
    bool any_cuda() const;
};

// The record name and its fields in declaration order, as the plan is logged:
// "CudaEpConfig { device_id: 0, mem_limit_bytes: 0, ... }"; an absent entry reads "None".
std::string debug_text(const CudaEpConfig& config);
std::string debug_text(const EnginePlan& plan);

}  // namespace tolvane::local_tts_codec
