#pragma once
// One ONNX Runtime session of the codec engine: on the CUDA execution provider
// with a CPU fallback of its own, or on the CPU.
//
// Errors: build_codec_session logs a CUDA attempt that fails (registering the
// provider, profiling, compiling the model) and builds the session on the CPU
// instead; only a CPU session's failure is returned, as onnx_error.
// Threads: blocking (model reads and compilation); any thread.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "infra/result.hpp"
#include "local_tts_codec/engine_environment.hpp"
#include "local_tts_codec/engine_plan.hpp"
#include "onnx_runtime/onnx_runtime.hpp"

namespace tolvane::local_tts_codec {

// Intra-op threads: the language model gets the large count, the other sessions the small one.
struct ThreadCounts {
    int small = 2;
    int large = 2;
};
// From the logical processors available (none: unknown): small clamped to
// 2..4, large to 2..8; both 2 when unknown.
ThreadCounts thread_counts(std::optional<unsigned> processors);
// The same for this process's processors.
ThreadCounts thread_counts();

// The runtime's failure, its message behind the prefix that names the binding and its code kept.
ort::Error onnx_error(ort::Error runtime_failure);

// The CUDA provider's option keys and values for `config`.
std::vector<std::pair<std::string, std::string>> cuda_provider_options(const CudaEpConfig& config);

TextResult<ort::Session> build_codec_session(const std::filesystem::path& model_dir,
                                             std::string_view file, int threads,
                                             const std::optional<CudaEpConfig>& cuda,
                                             const std::optional<std::string>& profile_prefix);

// Prints "[codec_tts] loading {path}" first.
TextResult<ort::Session> build_cpu_session(const std::filesystem::path& model_dir,
                                           std::string_view file, int threads);

// The fp16 language model when cuda_fp16_enabled and both
// "language_model_fp16.onnx" and its "_data" file are present; a missing file
// is logged and answers false.
bool select_lm_fp16(const std::filesystem::path& model_dir,
                    const EngineEnvironment& environment = {});

// The cache inputs "past_key_values.{i}.key" among the language model's inputs.
std::size_t count_hidden_layers(std::span<const std::string> input_names);

}  // namespace tolvane::local_tts_codec
