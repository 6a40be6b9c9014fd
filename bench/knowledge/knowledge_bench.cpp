// The knowledge base's two heavy paths.
//
// Search: the knowledge_search path (a fresh connection, the schema pass and
// the joined nearest-neighbour query) over 50,000 chunks of 2560 floats,
// against the bare sqlite-vec query on the same table, on three connections
// (see PeerConnection): the ratio to the mapped fresh one is what the command
// adds to the extension, the ratio to the mapped kept one what the fresh
// connection per operation costs besides.
//
// Indexing: a project of 2,000 documents indexed with a deterministic
// embedder that costs next to nothing, so the run measures everything but the
// model: walk, reads, hashing, chunking and the writes. Reported as chunks
// per second and the share of the run spent outside the embedder.

#include <benchmark/benchmark.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "embedding/embedding_state.hpp"
#include "embedding/load_on_demand.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "infra/sqlite_vec.hpp"
#include "knowledge/chunk_store.hpp"
#include "knowledge/indexer.hpp"
#include "knowledge/knowledge_db.hpp"
#include "knowledge/knowledge_queries.hpp"
#include "support/bench_data_dir.hpp"
#include "support/random_unit_vector.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tolvane;

constexpr std::size_t WIDTH = 2560;
constexpr std::size_t CHUNKS = 50'000;
constexpr std::size_t CHUNKS_PER_SOURCE = 100;
constexpr std::size_t DOCUMENTS = 2'000;

// The run's data directory, with the vector extension registered once.
void prepare_run() {
    static const bool ready = [] {
        bench::bench_data_dir();
        return infra::register_sqlite_vec().has_value();
    }();
    if (!ready) std::abort();
}

// The searched project, filled once per run.
const std::string& searched_project() {
    static const std::string id = [] {
        prepare_run();
        const std::string project = "search";
        auto db = knowledge::open_knowledge_db(project);
        if (!db) std::abort();
        std::mt19937 random(7);
        for (std::size_t source = 0; source < CHUNKS / CHUNKS_PER_SOURCE; ++source) {
            std::vector<knowledge::EmbeddedChunk> chunks;
            for (std::size_t i = 0; i < CHUNKS_PER_SOURCE; ++i) {
                chunks.push_back({"passage " + std::to_string(i), "Part > Chapter", i * 100,
                                  bench::random_unit_vector(random, WIDTH)});
            }
            const std::string name = "doc" + std::to_string(source) + ".md";
            if (!knowledge::insert_chunks(*db, "file", name, chunks, name)) std::abort();
        }
        return project;
    }();
    return id;
}

void knowledge_search_path(benchmark::State& state) {
    const std::string& project = searched_project();
    std::mt19937 random(11);
    const auto k = static_cast<std::uint64_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<float> query = bench::random_unit_vector(random, WIDTH);
        state.ResumeTiming();
        auto db = knowledge::open_knowledge_db(project);
        auto hits = knowledge::search_similar(*db, query, k, std::nullopt);
        if (!hits || hits->size() != k) state.SkipWithError("search failed");
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(knowledge_search_path)->Arg(5)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(15);

// How the bare query's connection is made: the extension's default, kept
// open; mapping the file as the knowledge database's connections do, kept
// open; or mapped and opened afresh for each query, as every command does.
enum PeerConnection : std::int64_t { DEFAULT_KEPT, MAPPED_KEPT, MAPPED_FRESH };

sqlite::Connection peer_connection(const std::string& project, bool mapped) {
    auto db = sqlite::Connection::open(paths::knowledge_db_path(project));
    if (!db || (mapped && !db->exec("PRAGMA mmap_size=1073741824;"))) std::abort();
    return std::move(*db);
}

std::int64_t nearest_rows(sqlite::Connection& db, const std::string& blob, std::int64_t k) {
    auto query = db.prepare(
        "SELECT rowid, distance FROM doc_chunks_vec WHERE embedding MATCH ?1 AND k = ?2 "
        "ORDER BY distance");
    if (!query || !query->bind_blob(1, blob.data(), blob.size()) || !query->bind(2, k)) {
        std::abort();
    }
    std::int64_t rows = 0;
    while (*query->step() == sqlite::Step::Row) ++rows;
    return rows;
}

// Arguments: k and the PeerConnection.
void raw_sqlite_vec_peer(benchmark::State& state) {
    const std::string& project = searched_project();
    const auto mode = static_cast<PeerConnection>(state.range(1));
    std::optional<sqlite::Connection> kept;
    if (mode != MAPPED_FRESH) kept = peer_connection(project, mode == MAPPED_KEPT);
    std::mt19937 random(11);
    const std::int64_t k = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        const std::string blob = knowledge::vector_blob(bench::random_unit_vector(random, WIDTH));
        state.ResumeTiming();
        std::int64_t rows = 0;
        if (kept) {
            rows = nearest_rows(*kept, blob, k);
        } else {
            sqlite::Connection fresh = peer_connection(project, true);
            rows = nearest_rows(fresh, blob, k);
        }
        if (rows != k) state.SkipWithError("raw query failed");
    }
}
BENCHMARK(raw_sqlite_vec_peer)
    ->ArgsProduct({{5, 8}, {DEFAULT_KEPT, MAPPED_KEPT, MAPPED_FRESH}})
    ->ArgNames({"k", "connection"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

// Costs only a hash; the time spent inside it is measured.
class HashEmbedder final : public embedding::Embedder {
public:
    TextResult<std::vector<float>> embed(std::string_view text, bool) override {
        const auto started = std::chrono::steady_clock::now();
        std::vector<float> vector(WIDTH, 0.0f);
        vector[std::hash<std::string_view>{}(text) % WIDTH] = 1.0f;
        inside += std::chrono::steady_clock::now() - started;
        return vector;
    }
    std::size_t n_embd() const override { return WIDTH; }
    std::chrono::steady_clock::duration inside{};
};

std::string document(std::size_t n) {
    std::string text = "# Chapter " + std::to_string(n) + "\n\n";
    for (int section = 0; section < 4; ++section) {
        text += "## Scene " + std::to_string(section) + "\n\n";
        for (int sentence = 0; sentence < 12; ++sentence) {
            text += "The writer keeps sentence " + std::to_string(sentence) + " of document " +
                    std::to_string(n) + " long enough to read like prose. ";
        }
        text += "\n\n";
    }
    return text;
}

void index_project_with_a_fake_embedder(benchmark::State& state) {
    prepare_run();
    Runtime runtime({.async_threads = 1, .blocking_threads = 2});
    std::size_t run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string project = "index-" + std::to_string(run++);
        for (std::size_t n = 0; n < DOCUMENTS; ++n) {
            const fs::path file = paths::project_dir(project) / ("part" + std::to_string(n % 20)) /
                                  ("doc" + std::to_string(n) + ".md");
            fs::create_directories(file.parent_path());
            std::ofstream(file) << document(n);
        }
        embedding::EmbeddingState engine;
        auto model = std::make_unique<HashEmbedder>();
        HashEmbedder* embedder = model.get();
        engine.model->model = std::move(model);
        engine.status->set(status::Ready{}, Announce::No);
        const embedding::EmbeddingLoader loader{
            .shelf = {.folder = {}, .blocking = &runtime.blocking_executor()}, .load = {}};
        state.ResumeTiming();

        const auto started = std::chrono::steady_clock::now();
        auto chunks = knowledge::index_project({engine, loader}, project);
        const auto total = std::chrono::steady_clock::now() - started;
        if (!chunks) {
            state.SkipWithError(chunks.error().c_str());
            break;
        }
        const double seconds = std::chrono::duration<double>(total).count();
        state.counters["chunks"] = static_cast<double>(*chunks);
        state.counters["chunks_per_s"] = static_cast<double>(*chunks) / seconds;
        state.counters["outside_embedder_share"] =
            1.0 - std::chrono::duration<double>(embedder->inside).count() / seconds;
    }
}
BENCHMARK(index_project_with_a_fake_embedder)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
