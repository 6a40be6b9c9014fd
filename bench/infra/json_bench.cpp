// The codec against nlohmann's own dump and parse on the same ~1 MB list of
// records: a ratio, not an absolute time, is what to read from it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "infra/json/codec.hpp"

namespace {

// Four thousand of these rows are built once and encoded once, and the benchmarks share both
// through function-local statics. Encoding starts from the rows, decoding and the nlohmann parse
// from the text, and the nlohmann dump from a value parsed out of it. All four count bytes by the
// length of that text, so their throughputs compare directly.
struct Row {
    std::string id;
    std::string project_id;
    std::optional<std::string> parent_id;
    std::string name;
    std::int32_t sort_order = 0;
    double score = 0;
    bool folder = false;
    std::vector<std::string> tags;
};
// Boost.Describe sees just the members listed here, so a new field of Row must be added to the
// list as well.
BOOST_DESCRIBE_STRUCT(Row, (), (id, project_id, parent_id, name, sort_order, score, folder, tags))

std::vector<Row> rows() {
    std::vector<Row> out;
    for (int i = 0; i < 4000; ++i) {
        Row r;
        // The sum keeps twelve digits for every i, so each id has the length and shape of a UUID.
        r.id = "3f2b8c1e-0000-4000-8000-" + std::to_string(100000000000 + i);
        r.project_id = "9d1c7a52-1111-4222-8333-444455556666";
        // Rows 0, 3, 6 and so on have no parent, so both the empty and the filled optional are
        // exercised.
        if (i % 3 != 0) r.parent_id = r.id;
        // The dash is not ASCII and the quotes need escaping, so a plain copy of the string would
        // not do.
        r.name = "Chapter " + std::to_string(i) + " \u2014 the \"draft\"";
        r.sort_order = i;
        r.score = i * 0.37;
        r.folder = i % 5 == 0;
        r.tags = {"scene", "night", "int"};
        out.push_back(std::move(r));
    }
    return out;
}

const std::vector<Row>& data() {
    static const std::vector<Row> value = rows();
    return value;
}

const std::string& text() {
    static const std::string value = tolvane::json::to_text(data());
    return value;
}

void codec_encode(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(tolvane::json::to_text(data()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}

void codec_decode(benchmark::State& state) {
    for (auto _ : state) {
        auto decoded = tolvane::json::from_text<std::vector<Row>>(text());
        if (!decoded) state.SkipWithError(decoded.error().display().c_str());
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}

void nlohmann_dump(benchmark::State& state) {
    // Parsed ahead of the loop, so the dump alone is timed.
    const nlohmann::json value = nlohmann::json::parse(text());
    for (auto _ : state) benchmark::DoNotOptimize(value.dump());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}

void nlohmann_parse(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}

BENCHMARK(codec_encode)->Unit(benchmark::kMillisecond);
BENCHMARK(nlohmann_dump)->Unit(benchmark::kMillisecond);
BENCHMARK(codec_decode)->Unit(benchmark::kMillisecond);
BENCHMARK(nlohmann_parse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
