// Tokens per second of the engine's token loop (run_generation: a fresh
// context, the prompt decode, the sampler chain, the stop checks, the
// reasoning tracking, the repetition detector, the piece decoder and the
// text) and of a whole local chat reply (its prompt assembled, the Creative
// sampling, the abort and stop flags, every piece emitted as "chat:token")
// beside a bare loop written against llama.cpp's C API that does the same
// decoding work and nothing else, on the same generated model (the chain
// model with its byte walk, 512 wide and 4 layers deep so that decoding costs
// what it would in a small real model, and never repeating itself within
// GENERATED tokens) and the same prompt. Each generates exactly GENERATED
// tokens per iteration; the ratio of the per-token times is the overhead.
//
//   bench_local_llm [--benchmark_repetitions=N]

#include <llama.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "local_llm/chat_reply.hpp"
#include "local_llm/chat_styles.hpp"
#include "local_llm/generation.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace tolvane::local_llm;

// Room for the chat reply's reserves beside its prompt.
constexpr std::uint32_t CONTEXT = 1024;
constexpr std::int64_t GENERATED = 256;
// Ends in a byte token, so the walk starts at once.
constexpr const char* PROMPT = "z z z z\x01";
constexpr const char* CHAT_MESSAGE = "hello";

struct Setup {
    tolvane::testing::TempDir dir;
    std::filesystem::path model_path = dir / "chain.gguf";
    std::unique_ptr<LlmPipeline> pipeline;

    Setup() {
        const auto run = tolvane::testing::run_program(
            {TOLVANE_DEBIAN_PYTHON, TOLVANE_TEST_GENERATORS_DIR "/make_tiny_gguf.py",
             model_path.string(), "--chain", "--walk", "--embedding", "512", "--layers", "4"},
            {"PYTHONPATH=" TOLVANE_GGUF_PY_DIR});
        if (run.exit_code != 0) throw std::runtime_error(run.output);
        auto loaded =
            load_pipeline(LlamaBackend::acquire(),
                          {model_path,
                           "chain",
                           {CONTEXT, static_cast<std::uint32_t>(GENERATED), -1, ModelTier::Small}});
        if (!loaded) throw std::runtime_error(loaded.error());
        pipeline = std::make_unique<LlmPipeline>(std::move(*loaded));
        auto chat = assemble_chat_prompt(*pipeline, chat_request());
        if (!chat) throw std::runtime_error(chat.error());
        chat_prompt = chat->text;
    }

    std::string chat_prompt;
    std::size_t streamed_bytes = 0;
    std::atomic<bool> abort{false};
    std::atomic<bool> stop{false};

    // What a chat send's sink would forward, without a window to send it to.
    ChatReplyRequest chat_request() {
        return {.message = CHAT_MESSAGE,
                .on_piece = [this](std::string_view piece) { streamed_bytes += piece.size(); },
                .abort = &abort,
                .stop = &stop};
    }
};

Setup& setup() {
    static Setup shared;
    return shared;
}

// The same work with nothing around it: context, prompt batch, the same
// sampler chain, and per token a draw, its text and a decode. False when a
// decode failed.
bool bare_generation(const std::string& prompt, const SamplingConfig& sampling) {
    const llama_model* model = setup().pipeline->model.handle();
    const llama_vocab* vocab = llama_model_get_vocab(model);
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
    llama_sampler_chain_add(
        chain, llama_sampler_init_penalties(llama_vocab_n_tokens(vocab), sampling.repeat_last_n,
                                            sampling.repeat_penalty, 0.0F, 0.0F));
    // Neither sampling here uses DRY.
    if (sampling.top_k >= 1)
        llama_sampler_chain_add(chain, llama_sampler_init_top_k(sampling.top_k));
    llama_sampler_chain_add(chain, llama_sampler_init_min_p(sampling.min_p, 1));
    if (sampling.xtc_probability > 0.0F) {
        llama_sampler_chain_add(
            chain, llama_sampler_init_xtc(sampling.xtc_probability, sampling.xtc_threshold, 1, 42));
    }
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

bool bare_engine_generation() {
    return bare_generation(PROMPT, {});
}

bool bare_chat_generation() {
    return bare_generation(setup().chat_prompt, chat_sampling(WritingStyle::Creative));
}

bool engine_generation() {
    auto outcome = run_generation(*setup().pipeline, PROMPT, {}, GENERATED);
    if (!outcome || outcome->n_generated != GENERATED) return false;
    benchmark::DoNotOptimize(outcome->text.data());
    return true;
}

// A reply that ran to its token limit generated exactly GENERATED tokens.
bool chat_generation() {
    auto reply = generate_chat_reply(*setup().pipeline, setup().chat_request());
    if (!reply || reply->stop_reason != ChatStopReason::TokenLimit) return false;
    benchmark::DoNotOptimize(reply->response.data());
    return true;
}

// One loop alone, its tokens counted as the items.
void alone(benchmark::State& state, bool (*loop)(), const char* failure) {
    for (auto _ : state) {
        if (!loop()) {
            state.SkipWithError(failure);
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * GENERATED);
}

void BM_EngineLoop(benchmark::State& state) {
    alone(state, engine_generation, "the engine did not generate every token");
}

void BM_BareLoop(benchmark::State& state) {
    alone(state, bare_engine_generation, "a decode failed");
}

// A loop and its bare twin in turn within each iteration, so that a machine
// whose load drifts slows both alike: the per-token time of each and their
// ratio, under the loop's own name.
void interleaved(benchmark::State& state, const std::string& name, bool (*loop)(), bool (*bare)()) {
    using Clock = std::chrono::steady_clock;
    Clock::duration looped{};
    Clock::duration bared{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool loop_ok = loop();
        const auto t1 = Clock::now();
        const bool bare_ok = bare();
        looped += t1 - t0;
        bared += Clock::now() - t1;
        if (!loop_ok || !bare_ok) {
            state.SkipWithError("a generation failed");
            break;
        }
    }
    const double tokens = static_cast<double>(state.iterations() * GENERATED);
    const auto us = [](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count();
    };
    state.counters[name + "_us_per_token"] = us(looped) / tokens;
    state.counters["bare_us_per_token"] = us(bared) / tokens;
    state.counters[name + "_over_bare"] = us(looped) / us(bared);
}

void BM_EngineOverBare(benchmark::State& state) {
    interleaved(state, "engine", engine_generation, bare_engine_generation);
}

void BM_ChatReplyOverBare(benchmark::State& state) {
    interleaved(state, "chat", chat_generation, bare_chat_generation);
}

BENCHMARK(BM_EngineLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EngineOverBare)->Unit(benchmark::kMillisecond)->MinTime(4.0);
BENCHMARK(BM_ChatReplyOverBare)->Unit(benchmark::kMillisecond)->MinTime(4.0);

}  // namespace

BENCHMARK_MAIN();
