// Splicing a compiled shot's reference chain into a 40-node graph, as every
// compiled render does before queueing, beside a bare copy of the same graph
// (the floor: the splice works on a copy). Read the ratio of the two; the
// sink search on its own is printed for scale.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "imagegen/comfy/builtin_graphs.hpp"
#include "imagegen/comfy/synthesize.hpp"

namespace {

using nlohmann::json;
using namespace tolvane::imagegen::comfy;

// The FLUX.2 text-to-image graph grown to 40 nodes by a chain of model
// patches between the UNET loader and the guider.
json forty_node_graph() {
    json graph = builtin_graph("builtin:flux2-txt2img");
    std::string previous = "1";
    for (int i = 100; graph.size() < 40; ++i) {
        const std::string id = std::to_string(i);
        graph[id] =
            make_node("ModelPatch", {{"model", api_link(previous)}, {"scale", 1.0}}, "Patch " + id);
        previous = id;
    }
    graph["2"]["inputs"]["model"] = api_link(previous);
    return graph;
}

const std::vector<ChainReference> REFERENCES = {
    {"tol_0123456789abcdef.png", "location"},
    {"tol_1123456789abcdef.png", "cast"},
    {"tol_2123456789abcdef.png", "cast"},
};

void copy_graph(benchmark::State& state) {
    const json graph = forty_node_graph();
    for (auto _ : state) {
        json copy = graph;
        benchmark::DoNotOptimize(copy);
    }
}

void splice_three_references(benchmark::State& state) {
    const json graph = forty_node_graph();
    for (auto _ : state) benchmark::DoNotOptimize(splice_reference_chain(graph, REFERENCES, 3.5f));
}

void find_sink(benchmark::State& state) {
    const json graph = forty_node_graph();
    for (auto _ : state) benchmark::DoNotOptimize(find_conditioning_sink(graph));
}

BENCHMARK(copy_graph)->Unit(benchmark::kMicrosecond);
BENCHMARK(splice_three_references)->Unit(benchmark::kMicrosecond);
BENCHMARK(find_sink)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
