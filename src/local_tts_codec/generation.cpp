/*
 * Turns text and a reference voice into audio samples. Long text is split into chunks; each one
 * passes through speaker encoding, token generation and decoding, and the audio is joined in text
 * order. The speaker conditioning links the stages, as it feeds both the token generation and the
 * decoder. Every stage returns an Expected, and the first error ends the whole call.
 */
#include <fmt/format.h>

#include <cstdio>

#include "local_tts/chunk_text.hpp"
#include "local_tts/samples.hpp"
#include "local_tts_codec/codec_engine.hpp"
#include "local_tts_codec/codec_session.hpp"
#include "local_tts_codec/tensors.hpp"
#include "local_tts_codec/token_choice.hpp"

namespace tolvane::local_tts_codec {
namespace {

// Appended after the generated tokens so the decoder ends the last one cleanly.
constexpr std::int64_t DECODER_TAIL_TOKEN = 4299;
constexpr std::size_t DECODER_TAIL_COUNT = 3;

void print_line(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    // Stdout is usually buffered when it is not a terminal; flushing makes the progress line
    // appear before the next long step.
    std::fflush(stdout);
}

}  // namespace

ort::Expected<local_tts::TtsSamples> CodecEngine::generate(std::string_view text,
                                                           std::span<const float> reference,
                                                           std::size_t max_tokens) const {
    const std::vector<std::string> chunks = local_tts::chunk_text(text, CODEC_CHUNK_BYTES);
    // With no chunk or a single one, the caller's text goes on as it came, not the chunk's copy,
    // so empty text also reaches generate_chunk.
    if (chunks.size() <= 1) return generate_chunk(text, reference, max_tokens);
    print_line(
        fmt::format("[codec_tts] splitting {} chars into {} chunks", text.size(), chunks.size()));
    local_tts::TtsSamples samples;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        print_line(fmt::format("[codec_tts] generating chunk {}/{} ({} chars)", i + 1,
                               chunks.size(), chunks[i].size()));
        // Each chunk gets the full max_tokens rather than a share of it. If a later chunk fails,
        // the audio already collected is dropped and only the error is returned.
        const local_tts::TtsSamples chunk = TRY(generate_chunk(chunks[i], reference, max_tokens));
        samples.insert(samples.end(), chunk.begin(), chunk.end());
    }
    return samples;
}

ort::Expected<local_tts::TtsSamples> CodecEngine::generate_chunk(std::string_view text,
                                                                 std::span<const float> reference,
                                                                 std::size_t max_tokens) const {
    // The reference is encoded again for each chunk; no conditioning is kept between calls.
    const SpeakerConditioning conditioning = TRY(encode_speaker(reference));
    const std::vector<std::int64_t> tokens = TRY(generate_tokens(text, conditioning, max_tokens));
    return decode(tokens, conditioning);
}

ort::Expected<SpeakerConditioning> CodecEngine::encode_speaker(
    std::span<const float> reference) const {
    // The caller's span is read-only, so the tensor gets a buffer of this function's own, which
    // lives until after the session has run.
    std::vector<float> audio(reference.begin(), reference.end());
    const std::int64_t shape[] = {1, static_cast<std::int64_t>(audio.size())};
    auto input = ort::Value::tensor_over(audio, shape);
    if (!input) return std::unexpected(onnx_error(input.error()));
    auto outputs = m_sessions.speech_encoder.run("audio_values", *input);
    if (!outputs) return std::unexpected(onnx_error(outputs.error()));
    SpeakerConditioning conditioning;
    // Outputs are picked by position, 0 to 3, so this order must match the output order of the
    // speech encoder model.
    conditioning.cond_emb = TRY(extract_f32_output(*outputs, 0, "cond_emb"));
    conditioning.prompt_token = TRY(extract_i64_output(*outputs, 1, "prompt_token"));
    conditioning.speaker_embeddings = TRY(extract_f32_output(*outputs, 2, "speaker_embeddings"));
    conditioning.speaker_features = TRY(extract_f32_output(*outputs, 3, "speaker_features"));
    print_line(fmt::format("[codec_tts] speech_encoder done: cond_emb {}, prompt_token {}",
                           shape_text(conditioning.cond_emb.shape),
                           shape_text(conditioning.prompt_token.shape)));
    return conditioning;
}

ort::Expected<local_tts::TtsSamples> CodecEngine::decode(
    std::span<const std::int64_t> tokens, const SpeakerConditioning& conditioning) const {
    std::span<const std::int64_t> generated = tokens;
    // At most one start and one stop token are removed. [START, a, b, STOP] becomes [a, b], while
    // [START] alone leaves an empty span, which is why emptiness is tested again before back() is
    // read.
    if (!generated.empty() && generated.front() == START_SPEECH_TOKEN)
        generated = generated.subspan(1);
    if (!generated.empty() && generated.back() == STOP_SPEECH_TOKEN) {
        generated = generated.first(generated.size() - 1);
    }
    if (generated.empty()) {
        // This error carries no code and its text names no CUDA library, so
        // is_cuda_runtime_failure answers false and no CPU rebuild follows.
        return std::unexpected(
            ort::Error{"no speech tokens generated (only start/stop tokens)", {}});
    }
    // The decoder reads one sequence: the reference's prompt tokens, the generated tokens, then
    // the tail. With 150 prompt tokens and 40 generated ones that is 150 + 40 + 3 = 193. The
    // sequence must be complete before its length goes into the shape below.
    std::vector<std::int64_t> speech(conditioning.prompt_token.data);
    speech.insert(speech.end(), generated.begin(), generated.end());
    speech.insert(speech.end(), DECODER_TAIL_COUNT, DECODER_TAIL_TOKEN);

    const std::int64_t shape[] = {1, static_cast<std::int64_t>(speech.size())};
    const ort::Value speech_tokens = TRY(i64_tensor_over(speech, shape));
    const ort::Value embeddings = TRY(f32_tensor_from_array(conditioning.speaker_embeddings));
    const ort::Value features = TRY(f32_tensor_from_array(conditioning.speaker_features));
    const ort::NamedInput inputs[] = {{"speech_tokens", speech_tokens},
                                      {"speaker_embeddings", embeddings},
                                      {"speaker_features", features}};
    auto outputs = m_sessions.cond_decoder.run(inputs);
    if (!outputs) return std::unexpected(onnx_error(outputs.error()));
    FloatArray wav = TRY(extract_f32_output(*outputs, 0, "wav"));
    print_line(fmt::format("[codec_tts] decoder done: {} audio samples ({:.1f}s at {}Hz)",
                           wav.data.size(),
                           static_cast<double>(wav.data.size()) / local_tts::WAV_SAMPLE_RATE,
                           local_tts::WAV_SAMPLE_RATE));
    // A member of a local object is not moved implicitly on return, so without std::move the
    // samples would be copied.
    return std::move(wav.data);
}

}  // namespace tolvane::local_tts_codec
