// Tokens per second of the engine's token loop (run_generation: a fresh
// context, the prompt decode, the sampler chain, the stop checks, the piece
// decoder and the text) beside a bare loop written against llama.cpp's C API
// that does the same decoding work and nothing else, on the same generated
// model (the chain model, 512 wide and 4 layers deep so that decoding costs
// what it would in a small real model) and the same prompt. Both generate
// exactly GENERATED tokens per iteration; the ratio of their per-token times
// is the loop's overhead.
//
//   bench_local_llm [--benchmark_repetitions=N]

#include <llama.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "local_llm/generation.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace tolvane::local_llm;

constexpr std::uint32_t CONTEXT = 512;
constexpr std::int64_t GENERATED = 256;
constexpr const char* PROMPT = "z z z z";

struct Setup {
    tolvane::testing::TempDir dir;
    std::filesystem::path model_path = dir / "chain.gguf";
    std::unique_ptr<LlmPipeline> pipeline;

    Setup() {
        const auto run = tolvane::testing::run_program(
            {TOLVANE_DEBIAN_PYTHON, TOLVANE_TEST_GENERATORS_DIR "/make_tiny_gguf.py",
             model_path.string(), "--chain", "--embedding", "512", "--layers", "4"},
            {"PYTHONPATH=" TOLVANE_GGUF_PY_DIR});
        if (run.exit_code != 0) throw std::runtime_error(run.output);
        auto loaded = load_pipeline(LlamaBackend::acquire(),
                                    {model_path, "chain", {CONTEXT, 1024, 0, ModelTier::Small}});
        if (!loaded) throw std::runtime_error(loaded.error());
        pipeline = std::make_unique<LlmPipeline>(std::move(*loaded));
    }
};

Setup& setup() {
    static Setup shared;
    return shared;
}

// The same work with nothing around it: context, prompt batch, the same
// sampler chain, and per token a draw, its text and a decode. False when a
// decode failed.
bool bare_generation() {
    const llama_model* model = setup().pipeline->model.handle();
    const llama_vocab* vocab = llama_model_get_vocab(model);
    const std::string prompt = PROMPT;
    llama_context_params params = llama_context_default_params();
    params.n_ctx = CONTEXT;
    params.n_batch = CONTEXT;
    params.no_perf = true;
    llama_context* context = llama_init_from_model(const_cast<llama_model*>(model), params);
    std::vector<llama_token> tokens(prompt.size() + 4);
    tokens.resize(static_cast<std::size_t>(
        llama_tokenize(vocab, prompt.data(), static_cast<std::int32_t>(prompt.size()),
                       tokens.data(), static_cast<std::int32_t>(tokens.size()), true, true)));
    llama_sampler* chain = llama_sampler_chain_init(llama_sampler_chain_default_params());
    const SamplingConfig sampling;
    llama_sampler_chain_add(
        chain, llama_sampler_init_penalties(llama_vocab_n_tokens(vocab), sampling.repeat_last_n,
                                            sampling.repeat_penalty, 0.0F, 0.0F));
    llama_sampler_chain_add(chain, llama_sampler_init_top_k(sampling.top_k));
    llama_sampler_chain_add(chain, llama_sampler_init_min_p(sampling.min_p, 1));
    llama_sampler_chain_add(chain, llama_sampler_init_temp(sampling.temperature));
    llama_sampler_chain_add(chain, llama_sampler_init_dist(42));

    bool decoded =
        llama_decode(context, llama_batch_get_one(tokens.data(),
                                                  static_cast<std::int32_t>(tokens.size()))) == 0;
    std::string text;
    char piece[64];
    for (std::int64_t i = 0; decoded && i < GENERATED; ++i) {
        llama_token next = llama_sampler_sample(chain, context, -1);
        const std::int32_t n = llama_token_to_piece(vocab, next, piece, sizeof piece, 0, true);
        if (n > 0) text.append(piece, static_cast<std::size_t>(n));
        decoded = llama_decode(context, llama_batch_get_one(&next, 1)) == 0;
    }
    benchmark::DoNotOptimize(text.data());
    llama_sampler_free(chain);
    llama_free(context);
    return decoded;
}

bool engine_generation() {
    auto outcome = run_generation(*setup().pipeline, PROMPT, {}, GENERATED);
    if (!outcome || outcome->n_generated != GENERATED) return false;
    benchmark::DoNotOptimize(outcome->text.data());
    return true;
}

void BM_EngineLoop(benchmark::State& state) {
    for (auto _ : state) {
        if (!engine_generation()) {
            state.SkipWithError("the engine did not generate every token");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * GENERATED);
}

void BM_BareLoop(benchmark::State& state) {
    for (auto _ : state) {
        if (!bare_generation()) {
            state.SkipWithError("a decode failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * GENERATED);
}

// Both loops in turn within each iteration, so that a machine whose load
// drifts slows both alike: the per-token time of each and their ratio.
void BM_EngineOverBare(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Clock::duration engine{};
    Clock::duration bare{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool engine_ok = engine_generation();
        const auto t1 = Clock::now();
        const bool bare_ok = bare_generation();
        engine += t1 - t0;
        bare += Clock::now() - t1;
        if (!engine_ok || !bare_ok) {
            state.SkipWithError("a generation failed");
            break;
        }
    }
    const double tokens = static_cast<double>(state.iterations() * GENERATED);
    const auto us = [](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count();
    };
    state.counters["engine_us_per_token"] = us(engine) / tokens;
    state.counters["bare_us_per_token"] = us(bare) / tokens;
    state.counters["engine_over_bare"] = us(engine) / us(bare);
}

BENCHMARK(BM_EngineLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EngineOverBare)->Unit(benchmark::kMillisecond)->MinTime(4.0);

}  // namespace

BENCHMARK_MAIN();
