// The chat send against a registered llama-server serving a generated model.
//
// First token: the whole send (route, stores, the knowledge search over
// 10,000 chunks with an embedder that costs nothing, the reference prompt,
// the streamed request) until its first "chat:token", beside the same
// messages posted to llama-server directly until their first token arrives.
// The difference is what the pipeline adds before the model is asked.
//
// The reference material is also measured alone, as the share of the first
// token that the knowledge search takes.
//
// Streaming: one long reply read through the remote backend (line parsing,
// an event per token) beside the same request read raw with the HTTP client;
// reported per token.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>

#include <nlohmann/json.hpp>

#include "auth/auth_state.hpp"
#include "chat/chat_events.hpp"
#include "chat/llama_server.hpp"
#include "chat/reference_material.hpp"
#include "chat/remote_reply.hpp"
#include "chat/send_pipeline.hpp"
#include "infra/clock.hpp"
#include "infra/http/http_client.hpp"
#include "infra/runtime.hpp"
#include "infra/sqlite_vec.hpp"
#include "knowledge/chunk_store.hpp"
#include "knowledge/knowledge_db.hpp"
#include "local_llm/llama_backend.hpp"
#include "local_llm/llm_state.hpp"
#include "memory/coordination_pools.hpp"
#include "memory/manager.hpp"
#include "project/projects.hpp"
#include "support/bench_data_dir.hpp"
#include "support/random_unit_vector.hpp"

namespace {

using namespace tolvane;
using Clock = std::chrono::steady_clock;

constexpr std::size_t WIDTH = 2560;
constexpr std::size_t SOURCES = 100;
constexpr std::size_t CHUNKS_PER_SOURCE = 100;
constexpr std::string_view QUESTION = "Who keeps the lighthouse log?";

// The text is ignored and each call returns the same unit vector along the first axis, so
// embedding costs next to nothing and the time of the knowledge search is the store's own work.
class ConstantEmbedder final : public embedding::Embedder {
public:
    TextResult<std::vector<float>> embed(std::string_view, bool) override {
        std::vector<float> vector(WIDTH, 0.0f);
        vector[0] = 1.0f;
        return vector;
    }
    std::size_t n_embd() const override { return WIDTH; }
};

// Everything the sends share, made once per run.
struct Setup {
    // The body runs after the members below are initialised, so the server already exists when the
    // provider takes its address. A failed registration or insert ends in abort() because no
    // benchmark state is at hand here to report it through.
    Setup() {
        bench::bench_data_dir();
        if (!infra::register_sqlite_vec()) std::abort();
        project_id = project::create_project("Harbour", "bench")->id;
        auto db = knowledge::open_knowledge_db(project_id);
        std::mt19937 random(3);
        for (std::size_t source = 0; source < SOURCES; ++source) {
            std::vector<knowledge::EmbeddedChunk> chunks;
            for (std::size_t i = 0; i < CHUNKS_PER_SOURCE; ++i) {
                chunks.push_back({"The keeper writes the log at dusk, passage " + std::to_string(i),
                                  "Act 1", i * 100, bench::random_unit_vector(random, WIDTH)});
            }
            const std::string name = "part" + std::to_string(source) + ".md";
            if (!knowledge::insert_chunks(*db, "file", name, chunks, name)) std::abort();
        }
        // The embedder is put in place by hand and the status set to Ready before the first send,
        // since the loader declared below is given an empty load and no folder.
        engine.model->model = std::make_unique<ConstantEmbedder>();
        engine.status->set(status::Ready{}, Announce::No);
        provider = {.id = "bench",
                    .kind = chat::ProviderKind::OpenaiCompatible,
                    .label = "llama-server",
                    .base_url = server.base_url(),
                    .model = std::string(chat::testing::LlamaServer::MODEL),
                    .api_key = std::string(chat::testing::LlamaServer::API_KEY)};
        // Only the first token event since the last reset is stamped, as first_token is no longer
        // empty after it; later tokens and other events pass without effect. The captured pointer
        // stays valid through the benchmarks because setup() holds the one Setup in a static.
        chat::set_chat_event_sender([this](std::string_view name, std::string) -> TextResult<void> {
            if (name == chat::CHAT_TOKEN_EVENT && !first_token) first_token = Clock::now();
            return {};
        });
    }

    // The provider lookup ignores the name it is asked for and returns the bench provider, so a
    // send reaches the local llama-server whatever id it looks up. Web search can stay empty
    // because input() turns rag_web off.
    chat::ChatServices services() {
        return {.waiting = runtime.waiting_executor(),
                .blocking = runtime.blocking_executor(),
                .auth = auth,
                .places = {bench::bench_data_dir().path(), system_clock()},
                .llm = llm,
                .backend = backend,
                .memory = *memory,
                .pools = memory::coordination_pools(memory),
                .embedding = engine,
                .loader = loader,
                .web_search = {},
                .find_provider = [this](std::string_view)
                    -> TextResult<std::optional<chat::ModelProvider>> { return provider; },
                .total_ram_gb = 16};
    }
    chat::SendChatMessageInput input() const {
        chat::SendChatMessageInput in;
        in.project_id = project_id;
        in.content = std::string(QUESTION);
        in.rag_files = true;
        in.rag_web = false;
        in.chat_provider = "bench";
        return in;
    }

    // Eight tokens are enough where only the first is timed; the second server's 400 give the
    // per-token figures a long stream to average over.
    chat::testing::LlamaServer server{{.context = 4096, .max_tokens = 8}};
    chat::testing::LlamaServer long_server{{.context = 4096, .max_tokens = 400}};
    // Declared before the loader, which takes a pointer to its blocking executor: members are
    // initialised in this order and destroyed in reverse, so the executor outlives the loader.
    Runtime runtime{{.async_threads = 1, .blocking_threads = 2}};
    auth::AuthState auth{auth::make_auth_config(std::nullopt)};
    local_llm::LlmState llm;
    local_llm::LlamaBackendHolder backend{nullptr};
    std::shared_ptr<memory::MemoryManager> memory = memory::MemoryManager::create();
    embedding::EmbeddingState engine;
    embedding::EmbeddingLoader loader{
        .shelf = {.folder = {}, .blocking = &runtime.blocking_executor()}, .load = {}};
    chat::ModelProvider provider;
    std::string project_id;
    std::optional<Clock::time_point> first_token;
};

// The first benchmark to run pays for the servers, the project and the inserts, and later ones
// reuse them. Each benchmark calls this before its timed loop, so that cost stays out of the
// figures.
Setup& setup() {
    static Setup shared;
    return shared;
}

// The messages the pipeline sends for the question, built the same way.
std::string direct_body(Setup& s, bool stream) {
    // Gathering the real passages here gives llama-server as much to read as the pipeline's
    // request does; a bare question would be answered sooner and make the pipeline look slower
    // than it is.
    chat::SendChatMessageInput in = s.input();
    in.conversation_id = "bench";
    const chat::PreparedPrompt prompt = chat::gather_reference_material(
        in, {.embedding = s.engine, .loader = s.loader, .web_search = {}, .total_ram_gb = 16});
    // nlohmann::json turns a braced list into an object when each element is a pair starting with
    // a string, and into an array otherwise: the two messages are objects, so the list holding
    // them becomes an array.
    const nlohmann::json body = {{"model", s.provider.model},
                                 {"messages",
                                  {{{"role", "system"}, {"content", chat::DEFAULT_SYSTEM_PROMPT}},
                                   {{"role", "user"}, {"content", prompt.text}}}},
                                 {"stream", stream}};
    return body.dump();
}

http::Request post(const std::string& base_url, std::string body) {
    return {.method = http::Method::Post,
            .url = base_url + "/chat/completions",
            .headers = {{"Content-Type", "application/json"},
                        {"Authorization",
                         "Bearer " + std::string(chat::testing::LlamaServer::API_KEY)}},
            .body = std::move(body)};
}

// The send is timed up to its first token but runs to its end before the iteration closes. The
// clock starts before services() and input() are built, so their cost counts as part of the
// pipeline.
void first_token_through_the_pipeline(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        // Without the reset the event sender would keep the first iteration's stamp, which lies
        // before the next start and would give a negative time.
        s.first_token.reset();
        const auto started = Clock::now();
        auto sent = chat::send_chat_message(s.services(), s.input());
        if (!sent || !s.first_token) {
            state.SkipWithError(sent ? "no token" : sent.error().message.c_str());
            break;
        }
        // SetIterationTime expects seconds, which is what a duration without a stated period
        // counts; a token 35 ms after the start is passed as 0.035.
        state.SetIterationTime(std::chrono::duration<double>(*s.first_token - started).count());
    }
}
BENCHMARK(first_token_through_the_pipeline)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The share of the first: the reference material alone (the knowledge search and the prompt).
void reference_material_alone(benchmark::State& state) {
    Setup& s = setup();
    chat::SendChatMessageInput in = s.input();
    in.conversation_id = "bench";
    for (auto _ : state) {
        auto prompt = chat::gather_reference_material(
            in, {.embedding = s.engine, .loader = s.loader, .web_search = {}, .total_ram_gb = 16});
        if (prompt.sources.empty()) state.SkipWithError("no passage found");
        benchmark::DoNotOptimize(prompt);
    }
}
BENCHMARK(reference_material_alone)->Unit(benchmark::kMillisecond)->Iterations(20);

void first_token_from_llama_server(benchmark::State& state) {
    Setup& s = setup();
    // Built once outside the loop, so the knowledge search it runs is not charged to llama-server.
    const std::string body = direct_body(s, true);
    const http::HttpClient client;
    for (auto _ : state) {
        std::optional<Clock::time_point> first;
        const auto started = Clock::now();
        auto answered = client.send_streaming(
            post(s.server.base_url(), body), [&](const http::Response&, std::string_view chunk) {
                if (!first && chunk.find("\"content\":\"") != std::string_view::npos)
                    first = Clock::now();
                // The stream is read on to its end after the first token, so the next iteration
                // does not meet a server still busy with this reply.
                return http::StreamControl::Continue;
            });
        if (!answered || !first) {
            state.SkipWithError("llama-server gave no token");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*first - started).count());
    }
}
BENCHMARK(first_token_from_llama_server)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// One long reply through the remote backend, per token.
void streaming_through_the_backend(benchmark::State& state) {
    Setup& s = setup();
    chat::ModelProvider provider = s.provider;
    provider.base_url = s.long_server.base_url();
    const chat::SendChatMessageInput in = s.input();
    const chat::PreparedPrompt prompt{.text = "hello", .sources = {}, .has_context = false};
    std::atomic<bool> stop{false};
    const chat::SendEvents events(s.project_id, "bench");
    std::size_t tokens = 0;
    for (auto _ : state) {
        auto reply = chat::remote_reply(
            {.input = in, .prompt = prompt, .provider = provider, .stop = stop, .events = events});
        if (!reply) {
            state.SkipWithError(reply.error().c_str());
            break;
        }
        // At two bytes a token, a reply of 800 bytes counts as 400 tokens. Each iteration
        // overwrites the count, so the counters below assume replies of equal length.
        tokens = reply->size() / 2;  // the chain model's filler token is " z"
    }
    state.counters["tokens"] = static_cast<double>(tokens);
    // The rate is all tokens divided by the measured time, and kInvert turns it into time per
    // token: 10 iterations of 400 tokens in 0.2 s are 4,000 tokens, or 0.00005 s (50 microseconds)
    // each.
    state.counters["per_token_us"] = benchmark::Counter(
        static_cast<double>(tokens) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(streaming_through_the_backend)->Unit(benchmark::kMillisecond)->Iterations(10);

void streaming_read_raw(benchmark::State& state) {
    Setup& s = setup();
    const nlohmann::json body = {{"model", s.provider.model},
                                 {"messages",
                                  {{{"role", "system"}, {"content", chat::DEFAULT_SYSTEM_PROMPT}},
                                   {{"role", "user"}, {"content", "hello"}}}},
                                 {"stream", true}};
    const http::HttpClient client;
    std::size_t tokens = 0;
    for (auto _ : state) {
        std::string raw;
        auto answered = client.send_streaming(post(s.long_server.base_url(), body.dump()),
                                              [&](const http::Response&, std::string_view chunk) {
                                                  // A chunk can end in the middle of a token's JSON,
                                                  // so the chunks are joined first and the tokens
                                                  // counted once the reply is complete.
                                                  raw.append(chunk);
                                                  return http::StreamControl::Continue;
                                              });
        if (!answered) {
            state.SkipWithError("llama-server failed");
            break;
        }
        tokens = 0;
        // Each match is one event carrying the filler token. The search resumes one byte after the
        // last match, so none is counted twice.
        for (std::size_t at = raw.find("\"content\":\" z\""); at != std::string::npos;
             at = raw.find("\"content\":\" z\"", at + 1)) {
            ++tokens;
        }
    }
    state.counters["tokens"] = static_cast<double>(tokens);
    state.counters["per_token_us"] = benchmark::Counter(
        static_cast<double>(tokens) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(streaming_read_raw)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
