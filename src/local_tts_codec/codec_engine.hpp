#pragma once
// The codec engine: four ONNX Runtime sessions and a tokenizer, loaded from
// one model folder, that speak a text in the voice of a reference recording
// (mono float samples at 24000 Hz in, the same out).
//
// Loading: load_codec_engine asks the environment for a CUDA plan and loads
// with it (each session that cannot get the CUDA provider falls back to the
// CPU alone) or CPU-only. A CPU session that fails ends the load with the
// runtime's error; a tokenizer that cannot be read ends it with "failed to
// load tokenizer: {}". Nothing is left behind on failure.
//
// Generation (generation.cpp, token_loop.cpp): the text is cut into chunks of
// 250 bytes, each voiced with the reference encoded afresh; the errors are
// the texts listed beside each function, each with the runtime's code when
// the runtime failed (none for the engine's own refusals).
//
// Threads: every function blocks (file reads, model compilation, runs); call
// them on the blocking pool. An engine never changes after loading; its
// holder lets one generation use it at a time.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "infra/result.hpp"
#include "local_tts/samples.hpp"
#include "local_tts_codec/engine_environment.hpp"
#include "local_tts_codec/engine_plan.hpp"
#include "local_tts_codec/nd_array.hpp"
#include "local_tts_codec/speaker_conditioning.hpp"
#include "local_tts_codec/tokenizer.hpp"
#include "onnx_runtime/io_binding.hpp"
#include "onnx_runtime/onnx_runtime.hpp"

namespace tolvane::local_tts_codec {

inline constexpr std::size_t CODEC_CHUNK_BYTES = 250;

// The language model's cache as the model returned it: one (key, value) pair
// of tensors per layer, each [1, 16, past positions, 64]. The host cache keeps
// them in host memory (32-bit floats, half precision with the fp16 model) and
// feeds them back as they are; the device cache leaves them in the device's
// memory (half precision).
struct KvCache {
    std::vector<std::pair<ort::Value, ort::Value>> layers;
};

struct HostLmStep {
    FloatArray logits;  // [1, positions, vocabulary]
    KvCache cache;
};

// Where the time of device-cache steps goes.
struct StageTimes {
    std::chrono::nanoseconds bind{};
    std::chrono::nanoseconds run{};
    std::chrono::nanoseconds extract{};

    StageTimes& operator+=(const StageTimes& other);
};

struct DeviceLmStep {
    FloatArray logits;
    KvCache cache;
    StageTimes times;
};

class CodecEngine {
public:
    // Each session on its plan entry (CUDA with CPU fallback, or the CPU),
    // profiled under "{prefix}_{label}" when the plan has a prefix; the fp16
    // language model when select_lm_fp16 allows it.
    static TextResult<CodecEngine> load_with_plan(const std::filesystem::path& model_dir,
                                                  const EnginePlan& plan,
                                                  EngineEnvironment environment = {});
    // Every session on the CPU with the fp32 language model.
    static TextResult<CodecEngine> load_cpu(const std::filesystem::path& model_dir,
                                            EngineEnvironment environment = {});

    // The whole text, chunk after chunk, joined without gap; the first failing
    // chunk's error, and no partial audio.
    ort::Expected<local_tts::TtsSamples> generate(std::string_view text,
                                                  std::span<const float> reference,
                                                  std::size_t max_tokens) const;
    ort::Expected<local_tts::TtsSamples> generate_chunk(std::string_view text,
                                                        std::span<const float> reference,
                                                        std::size_t max_tokens) const;
    // "failed to extract {output}: {}", "{output} reshape error: {}", or the runtime's error.
    ort::Expected<SpeakerConditioning> encode_speaker(std::span<const float> reference) const;
    // The prompt's tokens, the generated ones without a leading start and a
    // trailing stop token, then three 4299 tokens, decoded to samples.
    // "no speech tokens generated (only start/stop tokens)" when none is left.
    ort::Expected<local_tts::TtsSamples> decode(std::span<const std::int64_t> tokens,
                                                const SpeakerConditioning& conditioning) const;

    // At most `max_tokens` speech tokens for the text, the stop token included
    // when the model produced it; reaching the limit is logged, not an error.
    ort::Expected<std::vector<std::int64_t>> generate_tokens(
        std::string_view text, const SpeakerConditioning& conditioning,
        std::size_t max_tokens) const;
    // "tokenizer encode error: {}".
    ort::Expected<std::vector<std::int64_t>> tokenize(std::string_view text) const;
    // One language-model run with the cache in host memory; "failed to extract
    // KV key: {}" (or value) when the run returns fewer cache outputs than layers.
    ort::Expected<HostLmStep> lm_step_host(const FloatArray& inputs_embeds,
                                           std::span<const std::int64_t> attention_mask,
                                           std::span<const std::int64_t> position_ids,
                                           const KvCache& cache) const;

    // One run through an IO binding: the cache stays in `cache_memory`, the
    // logits come back in `logits_memory`. "missing present.{i}.key output" (or
    // value) when the run did not produce a layer's cache.
    ort::Expected<DeviceLmStep> lm_step_device(const FloatArray& inputs_embeds,
                                               std::span<const std::int64_t> attention_mask,
                                               std::span<const std::int64_t> position_ids,
                                               KvCache cache, const ort::MemoryInfo& cache_memory,
                                               const ort::MemoryInfo& logits_memory) const;

    std::size_t num_hidden_layers() const { return m_num_hidden_layers; }
    // The language model's planned CUDA device; 0 when it is planned on the CPU.
    std::int32_t cuda_device() const { return m_cuda_device; }
    // At least one session was planned on CUDA, whether or not it fell back.
    bool cuda_planned() const { return m_cuda_planned; }
    bool lm_fp16() const { return m_lm_fp16; }
    const EngineEnvironment& environment() const { return m_environment; }

private:
    struct Sessions {
        ort::Session speech_encoder;
        ort::Session embed_tokens;
        ort::Session language_model;
        ort::Session cond_decoder;
    };
    CodecEngine(Sessions sessions, Tokenizer tokenizer, std::size_t num_hidden_layers,
                std::int32_t cuda_device, bool cuda_planned, bool lm_fp16,
                EngineEnvironment environment);

    ort::Expected<FloatArray> embed(std::span<const std::int64_t> ids) const;

    Sessions m_sessions;
    Tokenizer m_tokenizer;
    std::size_t m_num_hidden_layers;
    std::int32_t m_cuda_device;
    bool m_cuda_planned;
    bool m_lm_fp16;
    EngineEnvironment m_environment;
};

// The one entry point of the engine's holders: CUDA-planned when
// cuda_plan_from_env gives a configuration (all four sessions on it, no
// profile), else CPU-only.
TextResult<CodecEngine> load_codec_engine(const std::filesystem::path& model_dir,
                                          EngineEnvironment environment = {});

}  // namespace tolvane::local_tts_codec
