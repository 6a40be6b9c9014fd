// Start-up cost of describing the interface (registry, catalogue, events) and
// the cost of decoding a large editor-JSON argument through a command wrapper.

#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/command_wrappers.hpp"
#include "ipc/command_catalogue.hpp"
#include "ipc/type_registry.hpp"
#include "ipc/typed_events.hpp"

namespace {

void fill_registry_and_catalogue(benchmark::State& state) {
    for (auto _ : state) {
        tolvane::ipc::TypeRegistry types;
        auto catalogue = tolvane::ipc::command_signatures(types);
        tolvane::ipc::EventCollection events;
        (void)tolvane::ipc::register_typed_events(events, types);
        benchmark::DoNotOptimize(catalogue.data());
    }
}
BENCHMARK(fill_registry_and_catalogue)->Unit(benchmark::kMillisecond);

std::size_t take_document(std::string_view project_id, std::string_view json_content) {
    return project_id.size() + json_content.size();
}

struct Sink final : tolvane::app::ReplyChannel {
    void resolve(std::string text) override { benchmark::DoNotOptimize(text.data()); }
    void reject(std::string text) override { benchmark::DoNotOptimize(text.data()); }
};

void decode_two_megabyte_editor_json(benchmark::State& state) {
    nlohmann::json doc = {{"type", "doc"}, {"content", nlohmann::json::array()}};
    while (doc.dump().size() < 2 * 1024 * 1024) {
        doc["content"].push_back(
            {{"type", "paragraph"},
             {"attrs", {{"id", "p_abcdefgh"}}},
             {"content", {{{"type", "text"}, {"text", std::string(200, 'w')}}}}});
    }
    std::string arguments = nlohmann::json{{"projectId", "p"}, {"jsonContent", doc.dump()}}.dump();
    static constexpr std::string_view NAMES[] = {"project_id", "json_content"};
    tolvane::app::ManagedState managed;
    for (auto _ : state) {
        tolvane::app::CommandRequest request{"save", arguments,
                                             tolvane::app::Responder(std::make_unique<Sink>())};
        tolvane::app::invoke<&take_document>(request, NAMES, managed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * arguments.size()));
}
BENCHMARK(decode_two_megabyte_editor_json)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
