/*
 * Binds the table of engine and WAV calls to the functions that do the work. The two local
 * functions adapt engines held by value to the shared pointers that the table's callers keep,
 * while the lambdas supply default arguments and the sample rate.
 */
#include "local_tts_codec/engine_wiring.hpp"

#include <optional>
#include <utility>

#include "local_tts/reference_wav.hpp"
#include "local_tts/samples.hpp"
#include "local_tts_codec/codec_engine.hpp"
#include "local_tts_codec/engine_environment.hpp"
#include "local_tts_codec/fallback_generation.hpp"
#include "wav/wav_writer.hpp"

namespace tolvane::local_tts_codec {
namespace {

namespace fs = std::filesystem;

TextResult<std::shared_ptr<CodecEngine>> load(const fs::path& model_dir) {
    auto engine = load_codec_engine(model_dir);
    if (!engine) return std::unexpected(std::move(engine.error()));
    return std::make_shared<CodecEngine>(std::move(*engine));
}

// The generation keeps its engine in a slot it may refill (the CPU rebuild);
// the slot's engine moves in for the call and back out after it.
TextResult<CodecSamples> generate(std::shared_ptr<CodecEngine>& slot, const fs::path& model_dir,
                                  std::string_view text, const CodecSamples& reference,
                                  std::size_t max_tokens) {
    std::optional<CodecEngine> held;
    // From here until the slot is reassigned, its pointer leads to a moved-from engine, so nobody
    // else may use the slot or a copy of its pointer during the call.
    if (slot) held.emplace(std::move(*slot));
    auto samples = generate_with_fallback(held, model_dir, text, reference, max_tokens);
    // The engine comes back in a newly allocated object even when no rebuild took place, so the
    // pointer changes with each call. A null slot stays null.
    slot = held ? std::make_shared<CodecEngine>(std::move(*held)) : nullptr;
    return samples;
}

}  // namespace

CodecEngineCalls application_engine_calls() {
    return {
        .load = load,
        .generate = generate,
        .cuda_planned = [] { return cuda_plan_from_env().has_value(); },
        .fp16_enabled = [] { return cuda_fp16_enabled(); },
        .read_reference = [](const fs::path& wav) { return local_tts::load_wav_mono_24k(wav); },
        .encode_wav =
            [](const CodecSamples& samples) {
                return wav::encode_wav_pcm16(samples, local_tts::WAV_SAMPLE_RATE);
            },
    };
}

}  // namespace tolvane::local_tts_codec
