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
#include "infra/uuid.hpp"
#include "project/project_db.hpp"
#include "support/bench_data_dir.hpp"

namespace {

namespace fs = std::filesystem;
using tolvane::project::init_project_db;
using tolvane::project::open_project_db;

std::string new_project() {
    const fs::path& data = tolvane::bench::bench_data_dir().path();
    std::string id = tolvane::uuid_v4();
    fs::create_directories(data / "projects" / id);
    if (!init_project_db(id)) std::abort();
    return id;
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
