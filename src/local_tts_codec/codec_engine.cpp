/*
 * Builds the codec engine from a model folder, either by a per-session CUDA plan or on the CPU
 * alone. Both ways open the speech encoder, token embedding, language model and conditional
 * decoder in that order, count the language model's layers from its inputs, and read the tokenizer
 * last. The engine is constructed only when all of that has succeeded, so a failure just destroys
 * the sessions opened so far. The environment decides which way is taken and is then moved into
 * the engine.
 */
#include "local_tts_codec/codec_engine.hpp"

#include <fmt/format.h>

#include <cstdio>

#include "infra/log.hpp"
#include "local_tts_codec/codec_session.hpp"

namespace tolvane::local_tts_codec {
namespace {

constexpr std::string_view TARGET = "tts";

// Gives each session a profile name of its own: prefix "run1" and label "embed_tokens" make
// "run1_embed_tokens". Without a prefix the session is not profiled.
std::optional<std::string> profile_for(const EnginePlan& plan, std::string_view label) {
    if (!plan.profile_prefix) return std::nullopt;
    return fmt::format("{}_{}", *plan.profile_prefix, label);
}

TextResult<Tokenizer> load_tokenizer(const std::filesystem::path& model_dir) {
    auto tokenizer = Tokenizer::load(model_dir / "tokenizer.json");
    // The prefix tells a tokenizer failure apart from a session's, whose text is passed on
    // unchanged.
    if (!tokenizer) return std::unexpected("failed to load tokenizer: " + tokenizer.error());
    return tokenizer;
}

}  // namespace

// Stores what the loaders worked out and checks nothing, so the layer count and the precision flag
// must describe the language model session passed in.
CodecEngine::CodecEngine(Sessions sessions, Tokenizer tokenizer, std::size_t num_hidden_layers,
                         std::int32_t cuda_device, bool cuda_planned, bool lm_fp16,
                         EngineEnvironment environment)
    : m_sessions(std::move(sessions)),
      m_tokenizer(std::move(tokenizer)),
      m_num_hidden_layers(num_hidden_layers),
      m_cuda_device(cuda_device),
      m_cuda_planned(cuda_planned),
      m_lm_fp16(lm_fp16),
      m_environment(std::move(environment)) {}

TextResult<CodecEngine> CodecEngine::load_with_plan(const std::filesystem::path& model_dir,
                                                    const EnginePlan& plan,
                                                    EngineEnvironment environment) {
    log::write(log::Level::Info, TARGET, "codec: loading engine with CUDA plan",
               {{"model_dir", model_dir.string()}, {"plan", debug_text(plan)}});
    // The large count goes to the language model and the small one to the other three sessions.
    const ThreadCounts threads = thread_counts();
    auto speech_encoder =
        TRY(build_codec_session(model_dir, "speech_encoder.onnx", threads.small,
                                plan.speech_encoder, profile_for(plan, "speech_encoder")));
    auto embed_tokens =
        TRY(build_codec_session(model_dir, "embed_tokens.onnx", threads.small, plan.embed_tokens,
                                profile_for(plan, "embed_tokens")));
    // Settled before the session is built because it picks the file, and kept in the engine
    // because the cache tensors must match the model's precision. It reads the environment, which
    // is moved away only at the end.
    const bool fp16 = select_lm_fp16(model_dir, environment);
    const std::string_view lm_file = fp16 ? "language_model_fp16.onnx" : "language_model.onnx";
    log::write(log::Level::Info, TARGET, "codec: language-model precision selected",
               {{"fp16", fp16}, {"file", lm_file}});
    auto language_model =
        TRY(build_codec_session(model_dir, lm_file, threads.large, plan.language_model,
                                profile_for(plan, "language_model")));
    auto cond_decoder =
        TRY(build_codec_session(model_dir, "conditional_decoder.onnx", threads.small,
                                plan.cond_decoder, profile_for(plan, "cond_decoder")));
    // Read from the graph rather than a setting, so the cache gets as many layers as the opened
    // model takes. It has to happen before the session is moved into the engine.
    const std::size_t layers = count_hidden_layers(language_model.input_names());
    log::write(log::Level::Info, TARGET, "codec: language model hidden layers",
               {{"num_hidden_layers", layers}});
    auto tokenizer = TRY(load_tokenizer(model_dir));
    // The device is the language model's alone. If that is planned on device 1 the engine reports
    // 1; if only the embedding is planned there, it reports 0 although CUDA still counts as
    // planned.
    return CodecEngine(Sessions{std::move(speech_encoder), std::move(embed_tokens),
                                std::move(language_model), std::move(cond_decoder)},
                       std::move(tokenizer), layers,
                       plan.language_model ? plan.language_model->device_id : 0, plan.any_cuda(),
                       fp16, std::move(environment));
}

// Always opens the full-precision language model, without asking select_lm_fp16. Progress goes to
// standard output here, not to the log.
TextResult<CodecEngine> CodecEngine::load_cpu(const std::filesystem::path& model_dir,
                                              EngineEnvironment environment) {
    std::printf("[codec_tts] loading engine from %s\n", model_dir.c_str());
    // Flushed at once so the line shows before the slow model loading, even when the output is a
    // pipe.
    std::fflush(stdout);
    const ThreadCounts threads = thread_counts();
    auto speech_encoder = TRY(build_cpu_session(model_dir, "speech_encoder.onnx", threads.small));
    auto embed_tokens = TRY(build_cpu_session(model_dir, "embed_tokens.onnx", threads.small));
    auto language_model = TRY(build_cpu_session(model_dir, "language_model.onnx", threads.large));
    auto cond_decoder =
        TRY(build_cpu_session(model_dir, "conditional_decoder.onnx", threads.small));
    const std::size_t layers = count_hidden_layers(language_model.input_names());
    std::printf("[codec_tts] language model has %zu hidden layers\n", layers);
    std::fflush(stdout);
    auto tokenizer = TRY(load_tokenizer(model_dir));
    std::printf("[codec_tts] engine loaded (%d/%d threads)\n", threads.small, threads.large);
    std::fflush(stdout);
    // Device 0 with both flags false: nothing was planned on CUDA and the model is not half
    // precision.
    return CodecEngine(Sessions{std::move(speech_encoder), std::move(embed_tokens),
                                std::move(language_model), std::move(cond_decoder)},
                       std::move(tokenizer), layers, 0, false, false, std::move(environment));
}

TextResult<CodecEngine> load_codec_engine(const std::filesystem::path& model_dir,
                                          EngineEnvironment environment) {
    // The plan is read before the environment is moved into either loader. No configuration is a
    // normal answer, not an error.
    const std::optional<CudaEpConfig> config = cuda_plan_from_env(environment);
    if (!config) {
        log::write(log::Level::Info, TARGET,
                   "codec: tts-cuda compiled, TOLVANE_TTS_CUDA opt-in absent — CPU execution "
                   "provider (dark launch)");
        return CodecEngine::load_cpu(model_dir, std::move(environment));
    }
    log::write(log::Level::Info, TARGET,
               "codec: TOLVANE_TTS_CUDA opt-in active — loading with CUDA execution provider",
               {{"device", config->device_id}});
    // The same configuration goes to all four sessions. An error from this load is returned as it
    // is; there is no second attempt through load_cpu, as falling back to the CPU happens per
    // session.
    return CodecEngine::load_with_plan(model_dir, EnginePlan::all_on(*config),
                                       std::move(environment));
}

}  // namespace tolvane::local_tts_codec
