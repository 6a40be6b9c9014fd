// Time per generated token of the codec engine's token loop
// (CodecEngine::generate_tokens: tokenising, the prefill join, the host cache
// handed from step to step, the logits row copied out, the repetition penalty
// and the stop checks) beside a bare loop over the same model files, loaded
// with the same thread counts, that feeds the same inputs and hands each
// step's cache outputs straight back to the next run. The model is the
// generated codec language model (4 layers, never stopping), so both loops
// produce exactly GENERATED tokens per iteration; the ratio of the per-token
// times is the loop's overhead.
//
//   bench_local_tts_codec [--benchmark_repetitions=N]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "local_tts_codec/codec_engine.hpp"
#include "local_tts_codec/codec_session.hpp"
#include "support/captured_log.hpp"
#include "support/temp_dir.hpp"
#include "support/test_generators.hpp"

namespace {

using namespace tolvane;
using namespace tolvane::local_tts_codec;

// Tokens per iteration in both loops. The bare loop counts its steps with it and the engine gets
// it as its limit, so the two per-token times divide by the same number.
constexpr std::size_t GENERATED = 200;
// Passed to the model generator and used again to build the cache inputs in bare_loop. Both uses
// must agree, or the bare loop's input names and output indexes stop matching the model.
constexpr std::size_t LAYERS = 4;
constexpr const char* TEXT = "Hello World!";

// Two overloads, so that value_or_throw accepts results whose error is plain text as well as those
// carrying ort::Error. The returned reference points into the argument and must be used while that
// is alive.
const std::string& message_of(const std::string& text) {
    return text;
}
const std::string& message_of(const ort::Error& error) {
    return error.message;
}

// Takes the result by value and moves the content out, so move-only types such as sessions pass
// through.
template <class T, class E>
T value_or_throw(std::expected<T, E> result) {
    if (!result) throw std::runtime_error(message_of(result.error()));
    return std::move(*result);
}

// Members are destroyed in reverse order, so the folder goes last, after the engine and sessions
// loaded from it. The optionals stay empty until the constructor body has written the model files.
struct Setup {
    testing::TempDir dir;
    std::optional<CodecEngine> engine;
    std::optional<ort::Session> embed_tokens;
    std::optional<ort::Session> language_model;
    // Shape 1 x 2 x 4 needs exactly 8 values: two prefix positions of width 4, the width by which
    // bare_loop divides.
    SpeakerConditioning conditioning{{{1, 2, 4}, std::vector<float>(8, -1.0F)}, {}, {}, {}};
    std::vector<std::int64_t> ids;

    Setup() {
        testing::use_test_onnx_runtime();
        // Writes the models that the three loads below read from the same folder, so it has to
        // come first.
        testing::run_generator("make_codec_models.py", {dir.path().string(), "--never-stop",
                                                        "--layers", std::to_string(LAYERS)});
        std::filesystem::copy_file(TOLVANE_CODEC_FIXTURES "/tokenizer.json",
                                   dir / "tokenizer.json");
        engine.emplace(value_or_throw(CodecEngine::load_cpu(dir.path())));
        const ThreadCounts threads = thread_counts();
        embed_tokens.emplace(
            value_or_throw(build_cpu_session(dir.path(), "embed_tokens.onnx", threads.small)));
        language_model.emplace(
            value_or_throw(build_cpu_session(dir.path(), "language_model.onnx", threads.large)));
        // Tokenised once here for the bare loop, while the engine tokenises TEXT within each timed
        // call. That difference is part of the measured overhead.
        ids = value_or_throw(engine->tokenize(TEXT));
    }
};

// Built on the first call and shared by both benchmarks. They call it ahead of their timed loops,
// which keeps generating and loading the models out of the figures.
Setup& setup() {
    static Setup instance;
    return instance;
}

// The logits lie flat, one row per input position, so the final shape.back() values belong to the
// newest position. On equal values the lowest index wins.
std::int64_t argmax_last_row(const ort::Value& logits) {
    const auto shape = value_or_throw(logits.shape());
    const auto data = value_or_throw(logits.floats());
    const auto row = data.last(static_cast<std::size_t>(shape.back()));
    return std::distance(row.begin(), std::ranges::max_element(row));
}

// Runs ids as one batch: the prompt gives shape {1, n} and a later step {1, 1}.
ort::Value embed(const ort::Session& session, std::vector<std::int64_t>& ids) {
    const std::int64_t shape[] = {1, static_cast<std::int64_t>(ids.size())};
    const ort::Value input = value_or_throw(ort::Value::tensor_over(std::span(ids), shape));
    auto outputs = value_or_throw(session.run("input_ids", input));
    return std::move(outputs[0].value);
}

// The same runs with no copies: the cache outputs become the next inputs.
std::size_t bare_loop(Setup& s) {
    std::vector<std::int64_t> ids = s.ids;
    const ort::Value text = embed(*s.embed_tokens, ids);
    const auto text_data = value_or_throw(text.floats());
    // The speaker prefix comes first and the text after it. Appending flat floats is enough, as
    // there is one batch and both parts have width 4.
    std::vector<float> joined = s.conditioning.cond_emb.data;
    joined.insert(joined.end(), text_data.begin(), text_data.end());
    // Counts positions. With 5 text tokens, 8 + 20 floats make 28, and 28 / 4 = 7. Later it is
    // also the position number of the next token.
    std::int64_t past = static_cast<std::int64_t>(joined.size() / 4);

    // The order matters: three fixed inputs, then key and value for each layer, so that cache[i]
    // goes with names[3 + i].
    std::vector<std::string> names{"inputs_embeds", "attention_mask", "position_ids"};
    for (std::size_t i = 0; i < LAYERS; ++i) {
        names.push_back("past_key_values." + std::to_string(i) + ".key");
        names.push_back("past_key_values." + std::to_string(i) + ".value");
    }
    std::vector<ort::Value> cache;
    // The third dimension is 0, so the cache tensors hold no values before the prefill has run.
    const std::int64_t empty[] = {1, 16, 0, 64};
    for (std::size_t i = 0; i < 2 * LAYERS; ++i) {
        cache.push_back(value_or_throw(ort::Value::allocate(ort::ElementType::Float, empty)));
    }
    std::vector<std::int64_t> mask(static_cast<std::size_t>(past), 1);
    std::vector<std::int64_t> positions(static_cast<std::size_t>(past));
    for (std::int64_t p = 0; p < past; ++p) positions[static_cast<std::size_t>(p)] = p;
    std::optional<ort::Value> embeds;
    std::vector<std::int64_t> generated;
    // Step 0 feeds the whole prefill and yields the first token. Each later step feeds just the
    // token before it, so the last one generated is never fed back.
    for (std::size_t step = 0; step < GENERATED; ++step) {
        if (step == 0) {
            const std::int64_t shape[] = {1, past, 4};
            embeds.emplace(value_or_throw(ort::Value::tensor_over(std::span(joined), shape)));
        } else {
            std::vector<std::int64_t> last{generated.back()};
            embeds.emplace(embed(*s.embed_tokens, last));
            // The mask covers all positions so far, while the position input names only the new
            // one. After a prefill of 7, step 1 has 8 ones and position 7, and then past becomes
            // 8.
            mask.push_back(1);
            positions.assign(1, past);
            ++past;
        }
        const std::int64_t mask_shape[] = {1, static_cast<std::int64_t>(mask.size())};
        const std::int64_t position_shape[] = {1, static_cast<std::int64_t>(positions.size())};
        // Made after the mask has its length for this step, since push_back may move the vector's
        // storage.
        const ort::Value mask_value =
            value_or_throw(ort::Value::tensor_over(std::span(mask), mask_shape));
        const ort::Value position_value =
            value_or_throw(ort::Value::tensor_over(std::span(positions), position_shape));
        std::vector<ort::NamedInput> inputs{
            {names[0], *embeds}, {names[1], mask_value}, {names[2], position_value}};
        for (std::size_t i = 0; i < cache.size(); ++i) inputs.push_back({names[3 + i], cache[i]});
        auto outputs = value_or_throw(s.language_model->run(inputs));
        generated.push_back(argmax_last_row(outputs[0].value));
        // Output 0 is the logits, and the cache follows in input order. For i = 3, layer 1's value
        // leaves as outputs[4] and enters the next run as names[6].
        for (std::size_t i = 0; i < cache.size(); ++i) cache[i] = std::move(outputs[1 + i].value);
    }
    return generated.size();
}

void BM_engine_token_loop(benchmark::State& state) {
    Setup& s = setup();
    const testing::CapturedLog quiet("off");
    std::size_t tokens = 0;
    for (auto _ : state) {
        auto generated = s.engine->generate_tokens(TEXT, s.conditioning, GENERATED);
        if (!generated) {
            state.SkipWithError(generated.error().message.c_str());
            return;
        }
        tokens += generated->size();
    }
    // A rate turned upside down gives seconds per token: 200 tokens in 0.1 s are 2,000 per second,
    // reported as 0.0005.
    state.counters["per_token"] = benchmark::Counter(
        static_cast<double>(tokens), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Failures here throw out of value_or_throw, unlike the engine's, which are reported through
// SkipWithError.
void BM_bare_token_loop(benchmark::State& state) {
    Setup& s = setup();
    std::size_t tokens = 0;
    for (auto _ : state) tokens += bare_loop(s);
    state.counters["per_token"] = benchmark::Counter(
        static_cast<double>(tokens), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_bare_token_loop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_engine_token_loop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
