// Store operations on a large storyboard: a project of 20 documents with 50
// shots each and 300 assets with 4 versions each. Every operation opens its
// own connection, so the peer is open_project_db alone: the floor that every
// operation pays, against which the others read as a ratio. Each benchmark
// times its iterations one by one and reports the median and the 99th
// percentile in microseconds.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "project/project_db.hpp"
#include "project/projects.hpp"
#include "storyboard/asset_store.hpp"
#include "storyboard/asset_versions.hpp"
#include "storyboard/shot_store.hpp"

namespace {

namespace fs = std::filesystem;
namespace sb = tolvane::storyboard;

// Together 20 x 50 = 1,000 shots and 300 x 4 = 1,200 asset versions.
constexpr int DOCUMENTS = 20;
constexpr int SHOTS_PER_DOCUMENT = 50;
constexpr int ASSETS = 300;
constexpr int VERSIONS_PER_ASSET = 4;

// Unwraps nothing: it aborts on a failed result and otherwise passes it on, so callers can use ->
// on it directly. A half-made project would give figures for the wrong size.
template <class T>
T must(T result) {
    if (!result) {
        std::fprintf(stderr, "set-up failed\n");
        std::abort();
    }
    return result;
}

// Set-up and benchmarks both name documents through this function, so an index below DOCUMENTS
// names one that has shots.
std::string document(int index) {
    return "chapter-" + std::to_string(index) + ".md";
}

// The generated project, made once for the whole run in a data directory of its own.
struct LargeProject {
    LargeProject() {
        // mkdtemp writes the final name over the X's in place, hence a string that can be changed.
        // The environment variable is set before the project is created so that the project lands
        // in this directory.
        std::string pattern = (fs::temp_directory_path() / "tolvane-bench-XXXXXX").string();
        data_dir = ::mkdtemp(pattern.data());
        ::setenv("TOLVANE_DATA_DIR", data_dir.c_str(), 1);
        id = must(tolvane::project::create_project("Large", "bench"))->id;
        for (int d = 0; d < DOCUMENTS; ++d) {
            for (int s = 0; s < SHOTS_PER_DOCUMENT; ++s) {
                // Each shot covers a single paragraph, p_0 to p_49. The ids are kept so that
                // shot_update can pick existing shots.
                shots.push_back(
                    must(sb::create_shot({.project_id = id,
                                          .file_path = document(d),
                                          .start_paragraph_id = "p_" + std::to_string(s),
                                          .end_paragraph_id = "p_" + std::to_string(s),
                                          .beat_description = "a beat"}))
                        ->id);
            }
        }
        for (int a = 0; a < ASSETS; ++a) {
            auto asset = must(sb::create_asset({.project_id = id,
                                                .asset_type = sb::AssetType::Character,
                                                .name = "asset " + std::to_string(a),
                                                .tags = {"tall", "red coat"}}));
            // Starts at 1 because create_asset has already made the first version, the versions[0]
            // used below; three more make four.
            for (int v = 1; v < VERSIONS_PER_ASSET; ++v) {
                must(sb::create_asset_version(
                    {.project_id = id, .asset_id = asset->id, .name = asset->versions[0].name}));
            }
            // Read back after the versions were added, since the result of create_asset predates
            // them. The copy is a snapshot and does not follow later updates.
            assets.push_back(must(sb::get_asset(id, asset->id)).value());
        }
    }
    ~LargeProject() { fs::remove_all(data_dir); }

    fs::path data_dir;
    std::string id;
    std::vector<std::string> shots;
    std::vector<sb::Asset> assets;
};

// Built by the first call and shared by all benchmarks of the run, so what one writes, the later
// ones find in the database. The directory goes when the static is destroyed at exit.
LargeProject& large() {
    static LargeProject project;
    return project;
}

// Times op once per iteration and reports p50 and p99.
template <class Op>
void timed(benchmark::State& state, Op op) {
    large();  // made before the first timed iteration
    std::vector<double> micros;
    // Starts from zero in each run and is passed to op, which uses it to vary its target or its
    // text.
    std::size_t round = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!op(round++)) state.SkipWithError("operation failed");
        // The end time is taken before push_back stores the sample, so growth of the vector does
        // not count. What op does to build its arguments does.
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(micros.begin(), micros.end());
    // Takes the sample at the rounded-down rank: with 500 samples p50 is index 249 and p99 index
    // 494; with 100 samples p99 is index 98, the second slowest. It needs at least one sample, as
    // size() - 1 wraps around on an empty vector.
    auto at = [&](double q) { return micros[static_cast<std::size_t>(q * (micros.size() - 1))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
}

void peer_open_project_db(benchmark::State& state) {
    timed(state, [&](std::size_t) { return bool(tolvane::project::open_project_db(large().id)); });
}

// Goes round the 20 documents and also checks the count, so it must run before shot_create: 500
// creations put 25 more shots into each document, and 75 would no longer equal SHOTS_PER_DOCUMENT.
void shot_list_document(benchmark::State& state) {
    timed(state, [&](std::size_t round) {
        auto shots = sb::list_shots(large().id, document(static_cast<int>(round % DOCUMENTS)));
        return shots && shots->size() == SHOTS_PER_DOCUMENT;
    });
}

void shot_list_project(benchmark::State& state) {
    timed(state, [&](std::size_t) { return bool(sb::list_shots(large().id, std::nullopt)); });
}

void shot_update(benchmark::State& state) {
    // Stepping by 7919 scatters the updates: with 1,000 shots the indices run 0, 919, 838 and so
    // on. The step shares no factor with 1,000, so 500 rounds touch 500 different shots.
    timed(state, [&](std::size_t round) {
        const auto& shots = large().shots;
        return bool(sb::update_shot({.project_id = large().id,
                                     .shot_id = shots[(round * 7919) % shots.size()],
                                     .title = "take " + std::to_string(round)}));
    });
}

// Adds to the shared project without removing anything, so each round works on a slightly larger
// table than the one before.
void shot_create(benchmark::State& state) {
    timed(state, [&](std::size_t round) {
        return bool(sb::create_shot({.project_id = large().id,
                                     .file_path = document(static_cast<int>(round % DOCUMENTS)),
                                     .start_paragraph_id = "p_new",
                                     .end_paragraph_id = "p_new"}));
    });
}

void asset_list(benchmark::State& state) {
    timed(state, [&](std::size_t) { return bool(sb::list_assets(large().id)); });
}

void asset_update(benchmark::State& state) {
    // With 300 assets the same step moves on by 119 each time and reaches all of them before any
    // repeats; rounds 300 to 499 then update the first 200 again. The name stays as it was, while
    // the description differs from round to round, so a repeated asset still gets a new value.
    timed(state, [&](std::size_t round) {
        const sb::Asset& asset = large().assets[(round * 7919) % large().assets.size()];
        return bool(sb::update_asset_version({.project_id = large().id,
                                              .asset_id = asset.id,
                                              .version_id = *asset.current_version_id,
                                              .name = asset.versions[0].name,
                                              .description = "take " + std::to_string(round)}));
    });
}

// The round number gives each new asset of a run a name of its own.
void asset_create(benchmark::State& state) {
    timed(state, [&](std::size_t round) {
        return bool(sb::create_asset({.project_id = large().id,
                                      .asset_type = sb::AssetType::Item,
                                      .name = "new " + std::to_string(round)}));
    });
}

// Reads run before the writes that would grow what they read.
BENCHMARK(peer_open_project_db)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(shot_list_document)->Iterations(500)->Unit(benchmark::kMicrosecond);
// Whole-project lists get 100 iterations instead of 500, so their p99 rests on far fewer samples
// than that of the other operations.
BENCHMARK(shot_list_project)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(asset_list)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(shot_update)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(asset_update)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(shot_create)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(asset_create)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
