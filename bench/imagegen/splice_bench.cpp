// Splicing a compiled shot's reference chain into a 40-node graph, as every
// compiled render does before queueing, beside a bare copy of the same graph
// (the floor: the splice works on a copy). Read the ratio of the two; the
// sink search on its own is printed for scale.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "comfy_workflows/synthesize.hpp"
#include "forty_node_graph.hpp"

namespace {

using nlohmann::json;
using namespace tolvane::imagegen::comfy;

const std::vector<ChainReference> REFERENCES = {
    {"tol_0123456789abcdef.png", "location"},
    {"tol_1123456789abcdef.png", "cast"},
    {"tol_2123456789abcdef.png", "cast"},
};

void copy_graph(benchmark::State& state) {
    const json graph = forty_node_graph("builtin:flux2-txt2img");
    for (auto _ : state) {
        json copy = graph;
        benchmark::DoNotOptimize(copy);
    }
}

void splice_three_references(benchmark::State& state) {
    const json graph = forty_node_graph("builtin:flux2-txt2img");
    for (auto _ : state) benchmark::DoNotOptimize(splice_reference_chain(graph, REFERENCES, 3.5f));
}

void find_sink(benchmark::State& state) {
    const json graph = forty_node_graph("builtin:flux2-txt2img");
    for (auto _ : state) benchmark::DoNotOptimize(find_conditioning_sink(graph));
}

BENCHMARK(copy_graph)->Unit(benchmark::kMicrosecond);
BENCHMARK(splice_three_references)->Unit(benchmark::kMicrosecond);
BENCHMARK(find_sink)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
