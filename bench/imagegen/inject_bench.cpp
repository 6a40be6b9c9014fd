// Injecting a render's values into a 40-node graph with three reference
// slots, and pruning two of those slots as a video render with one
// reference would, beside the bare copy each of them starts from (in
// splice_bench.cpp). Both run once per render before queueing; the aim is
// well under a millisecond.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "comfy_render/parameter_injection.hpp"
#include "comfy_render/slot_pruning.hpp"
#include "forty_node_graph.hpp"

namespace {

using nlohmann::json;
using namespace tolvane::imagegen::comfy;

const InjectionParams PARAMS = {
    .prompt = "a lighthouse at dusk, long shadows, wet cobblestones",
    .seed = (std::uint64_t{1} << 63) + 12345,
    .steps = 8,
    .cfg = 3.5,
    .dims = RenderSize{1344, 768},
    .lora_strength = 0.0f,
    .reference_files = {{"subject", "tol_0123456789abcdef.png"},
                        {"location", "tol_1123456789abcdef.png"},
                        {"item:1", "tol_2123456789abcdef.png"}},
};

void inject_forty_nodes(benchmark::State& state) {
    const json graph = forty_node_graph("builtin:flux2-three-ref-location");
    for (auto _ : state) benchmark::DoNotOptimize(inject_parameters(graph, PARAMS));
}

void prune_two_of_three_slots(benchmark::State& state) {
    const json graph = forty_node_graph("builtin:flux2-three-ref-location");
    const std::vector<std::string> refs = {"subject"};
    for (auto _ : state) benchmark::DoNotOptimize(prune_unfilled_slots(graph, {}, refs));
}

BENCHMARK(inject_forty_nodes)->Unit(benchmark::kMicrosecond);
BENCHMARK(prune_two_of_three_slots)->Unit(benchmark::kMicrosecond);

}  // namespace
