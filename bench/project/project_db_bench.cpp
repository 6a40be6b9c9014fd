// Cost of open_project_db, schema pass included: on a database whose schema is
// current (every store operation pays this), and on a project whose database
// was just created (its first opening also switches the journal to WAL). The
// peer is a bare connection with the same pragmas whose first statement loads
// the schema, as any caller's first statement must: the ratio of the two is
// what the schema pass adds.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "infra/paths.hpp"
#include "infra/sqlite.hpp"
#include "project/project_db.hpp"
#include "project/projects.hpp"
#include "support/bench_data_dir.hpp"

namespace {

namespace fs = std::filesystem;
using tolvane::project::open_project_db;

// A project as the application creates it: its folder, metadata and new database.
std::string new_project() {
    (void)tolvane::bench::bench_data_dir();
    auto created = tolvane::project::create_project("Bench", "bench");
    if (!created) {
        std::fprintf(stderr, "create_project failed: %s\n", created.error().message.c_str());
        std::abort();
    }
    return created->id;
}

void open_current(benchmark::State& state) {
    const std::string id = new_project();
    if (!open_project_db(id)) std::abort();  // the database is WAL from here on
    for (auto _ : state) {
        auto db = open_project_db(id);
        if (!db) state.SkipWithError("open_project_db failed");
        benchmark::DoNotOptimize(db);
    }
}
BENCHMARK(open_current)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly();

void bare_connection_peer(benchmark::State& state) {
    const std::string id = new_project();
    if (!open_project_db(id)) std::abort();
    const fs::path path = tolvane::paths::project_db_path(id);
    for (auto _ : state) {
        auto db = tolvane::sqlite::Connection::open(path);
        if (!db || !db->exec("SELECT count(*) FROM sqlite_master") ||
            !db->exec("PRAGMA journal_mode = WAL; PRAGMA busy_timeout = 5000;") ||
            !db->exec("PRAGMA foreign_keys = ON")) {
            state.SkipWithError("bare connection failed");
        }
        benchmark::DoNotOptimize(db);
    }
}
BENCHMARK(bare_connection_peer)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

void open_fresh_project(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string id = new_project();
        state.ResumeTiming();
        auto db = open_project_db(id);
        if (!db) state.SkipWithError("open_project_db failed");
        benchmark::DoNotOptimize(db);
    }
}
BENCHMARK(open_fresh_project)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

}  // namespace

BENCHMARK_MAIN();
