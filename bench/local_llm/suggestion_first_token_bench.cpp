// Time to the first token of an inline suggestion whose prompt is 2,000
// tokens long: the built-in template around a passage, the Creative sampling
// values and the suggestion's token budget, on the generated chain model
// (512 wide, 4 layers). Each iteration makes its own context, decodes the
// whole prompt and samples until the first visible piece, which ends it.
//
//   bench_suggestion_first_token [--benchmark_repetitions=N]

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "local_llm/generation.hpp"
#include "local_llm/inline_suggestion.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace tolvane::local_llm;

constexpr std::int64_t PROMPT_TOKENS = 2000;
constexpr std::uint32_t CONTEXT = 4096;

struct Setup {
    tolvane::testing::TempDir dir;
    std::filesystem::path model_path = dir / "chain.gguf";
    std::unique_ptr<LlmPipeline> pipeline;
    std::string prompt;

    Setup() {
        const auto run = tolvane::testing::run_program(
            {TOLVANE_DEBIAN_PYTHON, TOLVANE_TEST_GENERATORS_DIR "/make_tiny_gguf.py",
             model_path.string(), "--chain", "--embedding", "512", "--layers", "4"},
            {"PYTHONPATH=" TOLVANE_GGUF_PY_DIR});
        if (run.exit_code != 0) throw std::runtime_error(run.output);
        auto loaded = load_pipeline(LlamaBackend::acquire(),
                                    {model_path, "chain", {CONTEXT, 2048, 0, ModelTier::Small}});
        if (!loaded) throw std::runtime_error(loaded.error());
        pipeline = std::make_unique<LlmPipeline>(std::move(*loaded));
        // Each "z" of the passage is one token; the start token is the one more.
        const std::int64_t around =
            count_tokens(pipeline->model, suggestion_prompt(DEFAULT_SUGGESTION_TEMPLATE, "")) + 1;
        std::string passage = "z";
        for (std::int64_t i = 1; i < PROMPT_TOKENS - around; ++i) passage += " z";
        prompt = suggestion_prompt(DEFAULT_SUGGESTION_TEMPLATE, passage);
        if (count_tokens(pipeline->model, prompt) + 1 != PROMPT_TOKENS)
            throw std::runtime_error("the prompt is not 2,000 tokens long");
    }
};

Setup& setup() {
    static Setup shared;
    return shared;
}

void BM_SuggestionFirstToken(benchmark::State& state) {
    const Setup& s = setup();
    const SamplingConfig sampling = suggestion_sampling(WritingStyle::Creative);
    const std::int64_t budget = suggestion_max_new_tokens(s.pipeline->config);
    double total_ms = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        auto outcome =
            run_generation(*s.pipeline, s.prompt, sampling, budget,
                           {.on_piece = [](std::string_view) { return PieceVerdict::Stop; }});
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        if (!outcome || outcome->text.empty()) {
            state.SkipWithError(outcome ? "no first token" : outcome.error().c_str());
            break;
        }
    }
    state.counters["prompt_tokens"] = static_cast<double>(PROMPT_TOKENS);
    state.counters["first_token_ms"] = total_ms / static_cast<double>(state.iterations());
}

BENCHMARK(BM_SuggestionFirstToken)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
