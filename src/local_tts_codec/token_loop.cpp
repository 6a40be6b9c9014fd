/*
 * Generates speech tokens one at a time with a key/value cache. The first step feeds the speaker
 * conditioning and the text embeddings together; later steps feed the last token alone, and the
 * cache stands for what came before. generate_tokens owns the cache, mask and positions and keeps
 * to one of two step functions for the whole loop: lm_step_host passes values in and out of a
 * plain run, lm_step_device binds them so that the cache stays in CUDA memory. Both return logits
 * and a new cache that must go into the next step.
 */
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

// Empty tensors of every layer: no past positions yet.
template <class Allocate>
ort::Expected<KvCache> initial_cache(std::size_t layers, Allocate allocate) {
    // Axis 2 counts the positions held, so a size of 0 makes a cache without elements. allocate is
    // called twice per layer and decides the memory and the element type.
    const std::int64_t shape[] = {1, KV_HEADS, 0, KV_HEAD_SIZE};
    KvCache cache;
    cache.layers.reserve(layers);
    for (std::size_t i = 0; i < layers; ++i) {
        auto key = allocate(std::span<const std::int64_t>(shape));
        if (!key) return std::unexpected(onnx_error(key.error()));
        auto value = allocate(std::span<const std::int64_t>(shape));
        if (!value) return std::unexpected(onnx_error(value.error()));
        cache.layers.emplace_back(std::move(*key), std::move(*value));
    }
    return cache;
}

// The names of the cache inputs, layer after layer: key, then value.
std::vector<std::string> past_names(std::size_t layers) {
    // Layer i has its key name at 2 * i and its value name at 2 * i + 1; both step functions index
    // the list that way.
    std::vector<std::string> names;
    names.reserve(2 * layers);
    for (std::size_t i = 0; i < layers; ++i) {
        names.push_back(fmt::format("past_key_values.{}.key", i));
        names.push_back(fmt::format("past_key_values.{}.value", i));
    }
    return names;
}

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

// The device cache lives in the CUDA provider's memory: failing to reach it is
// the provider's failure whatever the runtime's code (a runtime without CUDA
// refuses the allocator as an invalid argument).
ort::Error device_failure(std::string_view what, const ort::Error& error) {
    return {fmt::format("codec CUDA device-KV: {} failed: {}", what, error.message),
            ort::ErrorCode::EpFail};
}

ort::Expected<DeviceContext> device_context(const ort::Session& language_model,
                                            std::int32_t device) {
    // The allocator is made for the session from the CUDA description; the CPU description is for
    // the logits, which the loop reads on the host after a step.
    auto cuda = ort::MemoryInfo::create("Cuda", device, ort::MemoryKind::Device);
    if (!cuda) return std::unexpected(device_failure("CUDA MemoryInfo", cuda.error()));
    auto cpu = ort::MemoryInfo::create("Cpu", 0, ort::MemoryKind::CpuOutput);
    if (!cpu) return std::unexpected(device_failure("CPU MemoryInfo", cpu.error()));
    auto allocator = ort::SessionAllocator::create(language_model, *cuda);
    if (!allocator) return std::unexpected(device_failure("CUDA allocator", allocator.error()));
    return DeviceContext{std::move(*cuda), std::move(*cpu), std::move(*allocator)};
}

double milliseconds(std::chrono::nanoseconds duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

ort::Error logits_unread(const ort::Error& error) {
    return {"logits reshape error: " + error.message, error.code};
}

ort::Expected<ort::Value> take_named(std::vector<ort::NamedOutput>& outputs,
                                     const std::string& name) {
    // Looks by name, and the entry keeps its name after the move, so asking twice for one name
    // would give a moved-from value.
    for (ort::NamedOutput& output : outputs) {
        if (output.name == name) return std::move(output.value);
    }
    return std::unexpected(ort::Error{"missing " + name + " output", {}});
}

}  // namespace

// Adds up stage by stage, so the figures logged at the end are totals for the loop and not
// averages.
StageTimes& StageTimes::operator+=(const StageTimes& other) {
    bind += other.bind;
    run += other.run;
    extract += other.extract;
    return *this;
}

ort::Expected<std::vector<std::int64_t>> CodecEngine::tokenize(std::string_view text) const {
    auto ids = m_tokenizer.encode(text, AddSpecialTokens::Yes);
    if (!ids) return std::unexpected(ort::Error{"tokenizer encode error: " + ids.error(), {}});
    return std::vector<std::int64_t>(ids->begin(), ids->end());
}

ort::Expected<FloatArray> CodecEngine::embed(std::span<const std::int64_t> ids) const {
    const std::int64_t shape[] = {1, static_cast<std::int64_t>(ids.size())};
    const ort::Value input = TRY(i64_tensor_over(ids, shape));
    auto outputs = m_sessions.embed_tokens.run("input_ids", input);
    if (!outputs) return std::unexpected(onnx_error(outputs.error()));
    return extract_f32_output(*outputs, 0, "inputs_embeds");
}

// One step with the cache passed through ordinary inputs and outputs. The cache is borrowed for
// the run, and the caller then replaces it with the returned one.
ort::Expected<HostLmStep> CodecEngine::lm_step_host(const FloatArray& inputs_embeds,
                                                    std::span<const std::int64_t> attention_mask,
                                                    std::span<const std::int64_t> position_ids,
                                                    const KvCache& cache) const {
    const std::int64_t mask_shape[] = {1, static_cast<std::int64_t>(attention_mask.size())};
    const std::int64_t position_shape[] = {1, static_cast<std::int64_t>(position_ids.size())};
    const ort::Value embeds = TRY(f32_tensor_from_array(inputs_embeds));
    const ort::Value mask = TRY(i64_tensor_over(attention_mask, mask_shape));
    const ort::Value positions = TRY(i64_tensor_over(position_ids, position_shape));
    const std::vector<std::string> names = past_names(cache.layers.size());
    std::vector<ort::NamedInput> inputs{
        {"inputs_embeds", embeds}, {"attention_mask", mask}, {"position_ids", positions}};
    inputs.reserve(3 + names.size());
    // The cache goes back in as the model returned it, without a copy.
    for (std::size_t i = 0; i < cache.layers.size(); ++i) {
        inputs.push_back({names[2 * i], cache.layers[i].first});
        inputs.push_back({names[2 * i + 1], cache.layers[i].second});
    }
    auto outputs = m_sessions.language_model.run(inputs);
    if (!outputs) return std::unexpected(onnx_error(outputs.error()));

    // Outputs are taken by position: 0 is the logits, then a key and a value per layer, so layer 1
    // has positions 3 and 4. lm_step_device goes by name instead.
    HostLmStep step{TRY(extract_f32_output(*outputs, 0, "logits")), {}};
    step.cache.layers.reserve(m_num_hidden_layers);
    for (std::size_t i = 0; i < m_num_hidden_layers; ++i) {
        auto key = TRY(take_output(*outputs, 2 * i + 1, "KV key"));
        auto value = TRY(take_output(*outputs, 2 * i + 2, "KV value"));
        step.cache.layers.emplace_back(std::move(key), std::move(value));
    }
    return step;
}

// One step through an IoBinding. The cache comes in by value and lives until the return, so the
// bound inputs stay valid through the run. The new cache is bound to cache_memory and the logits
// to logits_memory, which spares a copy of the whole cache to the host and back.
ort::Expected<DeviceLmStep> CodecEngine::lm_step_device(
    const FloatArray& inputs_embeds, std::span<const std::int64_t> attention_mask,
    std::span<const std::int64_t> position_ids, KvCache cache, const ort::MemoryInfo& cache_memory,
    const ort::MemoryInfo& logits_memory) const {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const std::int64_t mask_shape[] = {1, static_cast<std::int64_t>(attention_mask.size())};
    const std::int64_t position_shape[] = {1, static_cast<std::int64_t>(position_ids.size())};
    const ort::Value embeds = TRY(f32_tensor_from_array(inputs_embeds));
    const ort::Value mask = TRY(i64_tensor_over(attention_mask, mask_shape));
    const ort::Value positions = TRY(i64_tensor_over(position_ids, position_shape));
    // Inside the lambda TRY returns from the lambda alone, so the binding errors meet in the
    // single onnx_error below.
    const auto bound = [&]() -> ort::Expected<ort::IoBinding> {
        auto binding = TRY(ort::IoBinding::create(m_sessions.language_model));
        TRY(binding.bind_input("inputs_embeds", embeds));
        TRY(binding.bind_input("attention_mask", mask));
        TRY(binding.bind_input("position_ids", positions));
        const std::vector<std::string> names = past_names(cache.layers.size());
        for (std::size_t i = 0; i < cache.layers.size(); ++i) {
            TRY(binding.bind_input(names[2 * i], cache.layers[i].first));
            TRY(binding.bind_input(names[2 * i + 1], cache.layers[i].second));
        }
        // The runtime refuses to bind a name the graph lacks; such a cache
        // output is reported as missing once the run is done.
        const std::vector<std::string>& declared = m_sessions.language_model.output_names();
        for (std::size_t i = 0; i < m_num_hidden_layers; ++i) {
            for (const char* part : {"key", "value"}) {
                const std::string name = fmt::format("present.{}.{}", i, part);
                if (std::ranges::find(declared, name) != declared.end()) {
                    // Bound to a memory and not to a buffer: the runtime allocates the output,
                    // whose position axis is longer than in the step before.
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
    if (!logit_values) return std::unexpected(logits_unread(logit_values.error()));
    auto logit_shape = logits.shape();
    if (!logit_shape) return std::unexpected(logits_unread(logit_shape.error()));
    auto logit_array = make_array<float>(
        std::move(*logit_shape), std::vector<float>(logit_values->begin(), logit_values->end()));
    if (!logit_array) return std::unexpected(logits_unread({logit_array.error(), {}}));
    step.logits = std::move(*logit_array);
    step.cache.layers.reserve(m_num_hidden_layers);
    for (std::size_t i = 0; i < m_num_hidden_layers; ++i) {
        // A cache output the graph did not declare was left unbound above and ends here as an
        // error such as "missing present.0.key output".
        auto key = TRY(take_named(*outputs, fmt::format("present.{}.key", i)));
        auto value = TRY(take_named(*outputs, fmt::format("present.{}.value", i)));
        step.cache.layers.emplace_back(std::move(key), std::move(value));
    }
    step.times.extract = Clock::now() - ran_at;
    return step;
}

// Answers the generated ids, the stop token included when the loop reached it. With max_tokens 0
// the loop is skipped, the warning is logged and the list is empty.
ort::Expected<std::vector<std::int64_t>> CodecEngine::generate_tokens(
    std::string_view text, const SpeakerConditioning& conditioning, std::size_t max_tokens) const {
    // The device loop needs the fp16 model. When the plain cache is forced, that model still runs
    // in the host loop, with a Float16 cache.
    const bool on_device = m_lm_fp16 && !naive_kv_forced(m_environment);
    const std::vector<std::int64_t> ids = TRY(tokenize(text));
    print_line(fmt::format("[codec_tts] tokenized {} chars → {} tokens{}", text.size(), ids.size(),
                           on_device ? " (device-KV fp16)" : ""));
    // Declared ahead of cache, so on return the cache's tensors are destroyed before the allocator
    // that made the first of them.
    std::optional<DeviceContext> device;
    if (on_device) device.emplace(TRY(device_context(m_sessions.language_model, m_cuda_device)));

    std::vector<std::int64_t> generated;
    generated.reserve(max_tokens);
    KvCache cache;
    StageTimes times;
    std::vector<std::int64_t> mask;
    std::vector<std::int64_t> positions;
    std::int64_t past = 0;
    for (std::size_t step = 0; step < max_tokens; ++step) {
        FloatArray embeds;
        // With 34 conditioning positions and 10 text tokens, past becomes 44, the mask 44 ones and
        // the positions 0 to 43. The next step has a mask of 45 ones, the single position 44, and
        // past at 45.
        if (step == 0) {
            const FloatArray text_embeds = TRY(embed(ids));
            auto joined = concat_axis1(conditioning.cond_emb, text_embeds);
            if (!joined) return std::unexpected(ort::Error{"concat error: " + joined.error(), {}});
            embeds = std::move(*joined);
            past = embeds.shape[1];
            mask.assign(static_cast<std::size_t>(past), 1);
            positions.resize(static_cast<std::size_t>(past));
            for (std::int64_t p = 0; p < past; ++p) positions[static_cast<std::size_t>(p)] = p;
            // Has to agree with the model's own cache type even though the first tensors hold no
            // elements.
            const ort::ElementType cache_type =
                m_lm_fp16 ? ort::ElementType::Float16 : ort::ElementType::Float;
            if (device) {
                cache = TRY(initial_cache(m_num_hidden_layers, [&](auto shape) {
                    return device->allocator.allocate(ort::ElementType::Float16, shape);
                }));
            } else {
                cache = TRY(initial_cache(m_num_hidden_layers, [&](auto shape) {
                    return ort::Value::allocate(cache_type, shape);
                }));
            }
        } else {
            // One token is enough because the cache holds the earlier positions; the mask still
            // has to cover them all, so it grows by one while positions is replaced.
            const std::int64_t last[] = {generated.back()};
            embeds = TRY(embed(last));
            mask.push_back(1);
            positions.assign(1, past);
            ++past;
        }
        FloatArray logits;
        if (device) {
            // The old cache is given up here and must be replaced before the next step.
            DeviceLmStep result = TRY(lm_step_device(embeds, mask, positions, std::move(cache),
                                                     device->cuda_memory, device->cpu_memory));
            cache = std::move(result.cache);
            times += result.times;
            logits = std::move(result.logits);
        } else {
            HostLmStep result = TRY(lm_step_host(embeds, mask, positions, cache));
            cache = std::move(result.cache);
            logits = std::move(result.logits);
        }

        // The row of the step's last position.
        const std::size_t vocabulary =
            std::min(logits.data.size(),
                     logits.shape.empty() ? 0 : static_cast<std::size_t>(logits.shape.back()));
        // Logits of shape [1, 3, 5] hold 15 values, and the last 5 belong to the last position.
        // The min keeps the start inside the data; an empty shape or no data gives an empty row,
        // for which token 0 is picked.
        std::vector<float> row(logits.data.end() - static_cast<std::ptrdiff_t>(vocabulary),
                               logits.data.end());
        // The whole history counts, and row is a fresh copy of this step's logits, so penalties do
        // not carry over from one step's row to the next.
        apply_repetition_penalty(row, generated);
        const std::int64_t next = pick_next_token(row);
        // Stored before the stop test, so the stop token becomes the last id, which the check
        // after the loop relies on.
        generated.push_back(next);
        if (next == STOP_SPEECH_TOKEN) break;
        // At step 100 the line reports 101 tokens, as the token of step 0 counts too.
        if (step != 0 && step % PROGRESS_EVERY == 0) {
            print_line(fmt::format("[codec_tts] AR step {}/{}, {} tokens generated{}", step,
                                   max_tokens, generated.size(), device ? " (device-KV)" : ""));
        }
    }
    // Running out of steps is no error: the tokens so far are returned as they are.
    if (generated.empty() || generated.back() != STOP_SPEECH_TOKEN) {
        log::warn(ENGINE_TARGET,
                  "codec: max_new_tokens ({}) reached without stop token, truncating", max_tokens);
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
    // The logits figure is the extract time, which includes collecting the cache outputs.
    print_line(
        fmt::format("[codec_tts] device-KV AR loop done: {} tokens (bind={:.0f}ms run={:.0f}ms "
                    "logits={:.0f}ms)",
                    generated.size(), milliseconds(times.bind), milliseconds(times.run),
                    milliseconds(times.extract)));
    return generated;
}

}  // namespace tolvane::local_tts_codec
