#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <deque>

#include "infra/log.hpp"
#include "local_tts_codec/codec_engine.hpp"
#include "local_tts_codec/codec_session.hpp"
#include "local_tts_codec/tensors.hpp"
#include "local_tts_codec/token_choice.hpp"

namespace tolvane::local_tts_codec {
namespace {

constexpr std::string_view ENGINE_TARGET = "studio_lib::local_tts_codec::engine";
constexpr std::int64_t KV_HEADS = 16;
constexpr std::int64_t KV_HEAD_SIZE = 64;
constexpr std::size_t PROGRESS_EVERY = 100;

HostKv initial_host_cache(std::size_t layers) {
    const FloatArray empty{{1, KV_HEADS, 0, KV_HEAD_SIZE}, {}};
    return HostKv{std::vector(layers, std::pair(empty, empty))};
}

// The step's inputs in the model's order, with the storage their tensors read.
class StepInputs {
public:
    explicit StepInputs(std::size_t count) { m_values.reserve(count); m_names.reserve(count); }

    TextResult<void> add(std::string name, TextResult<ort::Value> value) {
        m_values.push_back(TRY(std::move(value)));
        m_names.push_back(std::move(name));
        return {};
    }
    std::vector<std::uint16_t>& half_storage() { return m_halves.emplace_back(); }

    std::vector<ort::NamedInput> named() const {
        std::vector<ort::NamedInput> inputs;
        inputs.reserve(m_values.size());
        for (std::size_t i = 0; i < m_values.size(); ++i) inputs.push_back({m_names[i], m_values[i]});
        return inputs;
    }

private:
    std::vector<ort::Value> m_values;
    std::vector<std::string> m_names;
    std::deque<std::vector<std::uint16_t>> m_halves;  // stable addresses while tensors read them
};

void print_line(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

TextResult<std::vector<std::int64_t>> CodecEngine::tokenize(std::string_view text) const {
    auto ids = m_tokenizer.encode(text, AddSpecialTokens::Yes);
    if (!ids) return std::unexpected("tokenizer encode error: " + ids.error());
    return std::vector<std::int64_t>(ids->begin(), ids->end());
}

TextResult<FloatArray> CodecEngine::embed(std::span<const std::int64_t> ids) const {
    const std::int64_t shape[] = {1, static_cast<std::int64_t>(ids.size())};
    const ort::Value input = TRY(i64_tensor_over(ids, shape));
    auto outputs = m_sessions.embed_tokens.run("input_ids", input);
    if (!outputs) return std::unexpected(onnx_error(outputs.error()));
    return extract_f32_output(*outputs, 0, "inputs_embeds");
}

TextResult<HostLmStep> CodecEngine::lm_step_host(const FloatArray& inputs_embeds,
                                                 std::span<const std::int64_t> attention_mask,
                                                 std::span<const std::int64_t> position_ids,
                                                 const HostKv& cache) const {
    StepInputs inputs(3 + 2 * cache.layers.size());
    const std::int64_t mask_shape[] = {1, static_cast<std::int64_t>(attention_mask.size())};
    const std::int64_t position_shape[] = {1, static_cast<std::int64_t>(position_ids.size())};
    TRY(inputs.add("inputs_embeds", f32_tensor_from_array(inputs_embeds)));
    TRY(inputs.add("attention_mask", i64_tensor_over(attention_mask, mask_shape)));
    TRY(inputs.add("position_ids", i64_tensor_over(position_ids, position_shape)));
    for (std::size_t i = 0; i < cache.layers.size(); ++i) {
        const auto& [key, value] = cache.layers[i];
        if (m_lm_fp16) {
            TRY(inputs.add(fmt::format("past_key_values.{}.key", i),
                           f16_tensor_from_array(key, inputs.half_storage())));
            TRY(inputs.add(fmt::format("past_key_values.{}.value", i),
                           f16_tensor_from_array(value, inputs.half_storage())));
        } else {
            TRY(inputs.add(fmt::format("past_key_values.{}.key", i), f32_tensor_from_array(key)));
            TRY(inputs.add(fmt::format("past_key_values.{}.value", i), f32_tensor_from_array(value)));
        }
    }
    const auto named = inputs.named();
    auto outputs = m_sessions.language_model.run(named);
    if (!outputs) return std::unexpected(onnx_error(outputs.error()));

    HostLmStep step{TRY(extract_f32_output(*outputs, 0, "logits")), {}};
    step.cache.layers.reserve(m_num_hidden_layers);
    for (std::size_t i = 0; i < m_num_hidden_layers; ++i) {
        const std::size_t key_at = 2 * i + 1;
        if (m_lm_fp16) {
            auto key = TRY(extract_f16_output(*outputs, key_at));
            auto value = TRY(extract_f16_output(*outputs, key_at + 1));
            step.cache.layers.emplace_back(std::move(key), std::move(value));
        } else {
            auto key = TRY(extract_f32_output(*outputs, key_at, "KV key"));
            auto value = TRY(extract_f32_output(*outputs, key_at + 1, "KV value"));
            step.cache.layers.emplace_back(std::move(key), std::move(value));
        }
    }
    return step;
}

TextResult<std::vector<std::int64_t>> CodecEngine::generate_tokens(
    std::string_view text, const SpeakerConditioning& conditioning, std::size_t max_tokens) const {
    const std::vector<std::int64_t> ids = TRY(tokenize(text));
    print_line(fmt::format("[codec_tts] tokenized {} chars → {} tokens", text.size(), ids.size()));

    std::vector<std::int64_t> generated;
    generated.reserve(max_tokens);
    HostKv cache;
    std::vector<std::int64_t> mask;
    std::vector<std::int64_t> positions;
    std::int64_t past = 0;
    for (std::size_t step = 0; step < max_tokens; ++step) {
        FloatArray embeds;
        if (step == 0) {
            const FloatArray text_embeds = TRY(embed(ids));
            auto joined = concat_axis1(conditioning.cond_emb, text_embeds);
            if (!joined) return std::unexpected("concat error: " + joined.error());
            embeds = std::move(*joined);
            past = embeds.shape[1];
            mask.assign(static_cast<std::size_t>(past), 1);
            positions.resize(static_cast<std::size_t>(past));
            for (std::int64_t p = 0; p < past; ++p) positions[static_cast<std::size_t>(p)] = p;
            cache = initial_host_cache(m_num_hidden_layers);
        } else {
            const std::int64_t last[] = {generated.back()};
            embeds = TRY(embed(last));
            mask.push_back(1);
            positions.assign(1, past);
            ++past;
        }
        HostLmStep result = TRY(lm_step_host(embeds, mask, positions, cache));
        cache = std::move(result.cache);

        const std::vector<std::int64_t>& shape = result.logits.shape;
        const std::size_t vocabulary = std::min(
            result.logits.data.size(), shape.empty() ? 0 : static_cast<std::size_t>(shape.back()));
        std::vector<float> row(result.logits.data.end() - static_cast<std::ptrdiff_t>(vocabulary),
                               result.logits.data.end());
        apply_repetition_penalty(row, generated);
        const std::int64_t next = pick_next_token(row);
        generated.push_back(next);
        if (next == STOP_SPEECH_TOKEN) break;
        if (step != 0 && step % PROGRESS_EVERY == 0) {
            print_line(fmt::format("[codec_tts] AR step {}/{}, {} tokens generated", step,
                                   max_tokens, generated.size()));
        }
    }
    if (generated.empty() || generated.back() != STOP_SPEECH_TOKEN) {
        log::warn(ENGINE_TARGET, "codec: max_new_tokens ({}) reached without stop token, truncating",
                  max_tokens);
    }
    print_line(fmt::format("[codec_tts] AR loop done: {} tokens generated", generated.size()));
    return generated;
}

}  // namespace tolvane::local_tts_codec
