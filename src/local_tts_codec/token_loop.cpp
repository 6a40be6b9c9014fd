#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <deque>
#include <optional>

#include "infra/log.hpp"
#include "local_tts_codec/codec_engine.hpp"
#include "local_tts_codec/codec_session.hpp"
#include "local_tts_codec/engine_environment.hpp"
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

// What the device cache needs for a whole loop, released when it ends.
struct DeviceContext {
    ort::MemoryInfo cuda_memory;
    ort::MemoryInfo cpu_memory;
    ort::SessionAllocator allocator;
};

TextResult<DeviceContext> device_context(const ort::Session& language_model, std::int32_t device) {
    auto cuda = ort::MemoryInfo::create("Cuda", device, ort::MemoryKind::Device);
    if (!cuda) return std::unexpected("codec CUDA device-KV: CUDA MemoryInfo failed: " + cuda.error());
    auto cpu = ort::MemoryInfo::create("Cpu", 0, ort::MemoryKind::CpuOutput);
    if (!cpu) return std::unexpected("codec CUDA device-KV: CPU MemoryInfo failed: " + cpu.error());
    auto allocator = ort::SessionAllocator::create(language_model, *cuda);
    if (!allocator) {
        return std::unexpected("codec CUDA device-KV: CUDA allocator failed: " + allocator.error());
    }
    return DeviceContext{std::move(*cuda), std::move(*cpu), std::move(*allocator)};
}

TextResult<DeviceKv> initial_device_cache(const ort::SessionAllocator& allocator,
                                          std::size_t layers) {
    const std::int64_t shape[] = {1, KV_HEADS, 0, KV_HEAD_SIZE};
    DeviceKv cache;
    cache.layers.reserve(layers);
    for (std::size_t i = 0; i < layers; ++i) {
        auto key = allocator.allocate(ort::ElementType::Float16, shape);
        if (!key) return std::unexpected(onnx_error(key.error()));
        auto value = allocator.allocate(ort::ElementType::Float16, shape);
        if (!value) return std::unexpected(onnx_error(value.error()));
        cache.layers.emplace_back(std::move(*key), std::move(*value));
    }
    return cache;
}

double milliseconds(std::chrono::nanoseconds duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

TextResult<ort::Value> take_named(std::vector<ort::NamedOutput>& outputs, const std::string& name) {
    for (ort::NamedOutput& output : outputs) {
        if (output.name == name) return std::move(output.value);
    }
    return std::unexpected("missing " + name + " output");
}

}  // namespace

StageTimes& StageTimes::operator+=(const StageTimes& other) {
    bind += other.bind;
    run += other.run;
    extract += other.extract;
    return *this;
}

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

TextResult<DeviceLmStep> CodecEngine::lm_step_device(const FloatArray& inputs_embeds,
                                                     std::span<const std::int64_t> attention_mask,
                                                     std::span<const std::int64_t> position_ids,
                                                     DeviceKv cache,
                                                     const ort::MemoryInfo& cache_memory,
                                                     const ort::MemoryInfo& logits_memory) const {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const std::int64_t mask_shape[] = {1, static_cast<std::int64_t>(attention_mask.size())};
    const std::int64_t position_shape[] = {1, static_cast<std::int64_t>(position_ids.size())};
    const ort::Value embeds = TRY(f32_tensor_from_array(inputs_embeds));
    const ort::Value mask = TRY(i64_tensor_over(attention_mask, mask_shape));
    const ort::Value positions = TRY(i64_tensor_over(position_ids, position_shape));
    const auto bound = [&]() -> TextResult<ort::IoBinding> {
        auto binding = TRY(ort::IoBinding::create(m_sessions.language_model));
        TRY(binding.bind_input("inputs_embeds", embeds));
        TRY(binding.bind_input("attention_mask", mask));
        TRY(binding.bind_input("position_ids", positions));
        for (std::size_t i = 0; i < cache.layers.size(); ++i) {
            TRY(binding.bind_input(fmt::format("past_key_values.{}.key", i), cache.layers[i].first));
            TRY(binding.bind_input(fmt::format("past_key_values.{}.value", i),
                                   cache.layers[i].second));
        }
        // The runtime refuses to bind a name the graph lacks; such a cache
        // output is reported as missing once the run is done.
        const std::vector<std::string>& declared = m_sessions.language_model.output_names();
        for (std::size_t i = 0; i < m_num_hidden_layers; ++i) {
            for (const char* part : {"key", "value"}) {
                const std::string name = fmt::format("present.{}.{}", i, part);
                if (std::ranges::find(declared, name) != declared.end()) {
                    TRY(binding.bind_output(name, cache_memory));
                }
            }
        }
        TRY(binding.bind_output("logits", logits_memory));
        return binding;
    }();
    if (!bound) return std::unexpected(onnx_error(bound.error()));
    DeviceLmStep step;
    const Clock::time_point bound_at = Clock::now();
    step.times.bind = bound_at - start;
    if (auto ran = bound->run(); !ran) return std::unexpected(onnx_error(ran.error()));
    const Clock::time_point ran_at = Clock::now();
    step.times.run = ran_at - bound_at;

    auto outputs = bound->take_outputs();
    if (!outputs) return std::unexpected(onnx_error(outputs.error()));
    const ort::Value logits = TRY(take_named(*outputs, "logits"));
    auto logit_values = logits.floats();
    if (!logit_values) return std::unexpected("logits reshape error: " + logit_values.error());
    auto logit_shape = logits.shape();
    if (!logit_shape) return std::unexpected("logits reshape error: " + logit_shape.error());
    auto logit_array = make_array<float>(std::move(*logit_shape),
                                         std::vector<float>(logit_values->begin(), logit_values->end()));
    if (!logit_array) return std::unexpected("logits reshape error: " + logit_array.error());
    step.logits = std::move(*logit_array);
    step.cache.layers.reserve(m_num_hidden_layers);
    for (std::size_t i = 0; i < m_num_hidden_layers; ++i) {
        auto key = TRY(take_named(*outputs, fmt::format("present.{}.key", i)));
        auto value = TRY(take_named(*outputs, fmt::format("present.{}.value", i)));
        step.cache.layers.emplace_back(std::move(key), std::move(value));
    }
    step.times.extract = Clock::now() - ran_at;
    return step;
}

TextResult<std::vector<std::int64_t>> CodecEngine::generate_tokens(
    std::string_view text, const SpeakerConditioning& conditioning, std::size_t max_tokens) const {
    const bool on_device = m_lm_fp16 && !naive_kv_forced(m_environment);
    const std::vector<std::int64_t> ids = TRY(tokenize(text));
    print_line(fmt::format("[codec_tts] tokenized {} chars → {} tokens{}", text.size(), ids.size(),
                           on_device ? " (device-KV fp16)" : ""));
    std::optional<DeviceContext> device;
    if (on_device) device.emplace(TRY(device_context(m_sessions.language_model, m_cuda_device)));

    std::vector<std::int64_t> generated;
    generated.reserve(max_tokens);
    HostKv host_cache;
    DeviceKv device_cache;
    StageTimes times;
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
            if (device) {
                device_cache = TRY(initial_device_cache(device->allocator, m_num_hidden_layers));
            } else {
                host_cache = initial_host_cache(m_num_hidden_layers);
            }
        } else {
            const std::int64_t last[] = {generated.back()};
            embeds = TRY(embed(last));
            mask.push_back(1);
            positions.assign(1, past);
            ++past;
        }
        FloatArray logits;
        if (device) {
            DeviceLmStep result = TRY(lm_step_device(embeds, mask, positions, std::move(device_cache),
                                                     device->cuda_memory, device->cpu_memory));
            device_cache = std::move(result.cache);
            times += result.times;
            logits = std::move(result.logits);
        } else {
            HostLmStep result = TRY(lm_step_host(embeds, mask, positions, host_cache));
            host_cache = std::move(result.cache);
            logits = std::move(result.logits);
        }

        // The row of the step's last position.
        const std::size_t vocabulary = std::min(
            logits.data.size(), logits.shape.empty() ? 0 : static_cast<std::size_t>(logits.shape.back()));
        std::vector<float> row(logits.data.end() - static_cast<std::ptrdiff_t>(vocabulary),
                               logits.data.end());
        apply_repetition_penalty(row, generated);
        const std::int64_t next = pick_next_token(row);
        generated.push_back(next);
        if (next == STOP_SPEECH_TOKEN) break;
        if (step != 0 && step % PROGRESS_EVERY == 0) {
            print_line(fmt::format("[codec_tts] AR step {}/{}, {} tokens generated{}", step,
                                   max_tokens, generated.size(), device ? " (device-KV)" : ""));
        }
    }
    if (generated.empty() || generated.back() != STOP_SPEECH_TOKEN) {
        log::warn(ENGINE_TARGET, "codec: max_new_tokens ({}) reached without stop token, truncating",
                  max_tokens);
    }
    if (!device) {
        print_line(fmt::format("[codec_tts] AR loop done: {} tokens generated", generated.size()));
        return generated;
    }
    log::write(log::Level::Info, "tts", "codec: device-KV AR loop stage breakdown",
               {{"steps", generated.size()},
                {"bind_ms", milliseconds(times.bind)},
                {"run_ms", milliseconds(times.run)},
                {"extract_ms", milliseconds(times.extract)}});
    print_line(fmt::format(
        "[codec_tts] device-KV AR loop done: {} tokens (bind={:.0f}ms run={:.0f}ms logits={:.0f}ms)",
        generated.size(), milliseconds(times.bind), milliseconds(times.run),
        milliseconds(times.extract)));
    return generated;
}

}  // namespace tolvane::local_tts_codec
