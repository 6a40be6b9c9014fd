#pragma once
// Generation with the engine in its holder's slot, recovering once from a
// CUDA failure at run time: a CUDA-planned engine whose generation fails in
// the provider (is_cuda_runtime_failure) sets the sticky CPU flag, is rebuilt
// CPU-only from `model_dir` and replaces the slot's engine, and the text is
// generated again.
//
// Errors: "codec engine not initialized" for an empty slot; the generation's
// message; when the rebuild fails, its error (the slot keeps the old engine);
// after the rebuild, the retry's message.
// Threads: blocks; the caller holds the slot exclusively for the whole call.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "infra/result.hpp"
#include "local_tts/samples.hpp"
#include "local_tts_codec/codec_engine.hpp"
#include "onnx_runtime/onnx_runtime.hpp"

namespace tolvane::local_tts_codec {

TextResult<local_tts::TtsSamples> generate_with_fallback(std::optional<CodecEngine>& slot,
                                                         const std::filesystem::path& model_dir,
                                                         std::string_view text,
                                                         std::span<const float> reference,
                                                         std::size_t max_tokens);

// A failure of the CUDA provider: the runtime's code says so (EpFail); a
// generic code (Fail, RuntimeException, EngineError) or none leaves it to the
// message, which counts when, lower-cased, it names cuda, cudnn, cublas, cufft,
// curand or "no kernel image"; any other code says the failure is not the
// provider's, whatever the message names.
bool is_cuda_runtime_failure(const ort::Error& failure);

}  // namespace tolvane::local_tts_codec
