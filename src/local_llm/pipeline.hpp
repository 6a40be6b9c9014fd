#pragma once
// One loaded model ready for generation. A pipeline holds no llama context:
// every generation makes its own, so generations share only the weights.
// It keeps the backend alive for as long as the model exists.
//
// Errors: load_pipeline answers "failed to load model: {loader's text}".
// Threads: load_pipeline blocks; callers run it on the blocking pool.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "infra/result.hpp"
#include "local_llm/llama_backend.hpp"
#include "local_llm/llama_model.hpp"
#include "local_llm/model_files.hpp"

namespace tolvane::local_llm {

struct LlmPipeline {
    std::string model_name;
    LlmContextConfig config;
    // Declared before the model so that it is released after it.
    std::shared_ptr<LlamaBackend> backend;
    LlamaModel model;
};

// The device that holds the whole model: TOLVANE_LLM_CUDA_DEVICE when set,
// else TOLVANE_TTS_CUDA_DEVICE, each trimmed and read as a signed 32-bit
// decimal; 0 when neither is set or the value read does not parse (a first
// variable that does not parse gives 0 without consulting the second).
std::int32_t cuda_device(const std::optional<std::string>& llm_device,
                         const std::optional<std::string>& tts_device);

// Every layer on the device of cuda_device() (read from the environment),
// logging the device, the file and the loaded configuration at INFO under `llm`.
TextResult<LlmPipeline> load_pipeline(std::shared_ptr<LlamaBackend> backend,
                                      const ModelSpec& model_file);

}  // namespace tolvane::local_llm
