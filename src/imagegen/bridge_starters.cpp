/*
 * Adapts the two image runs to deferred bridge tasks. One template builds both starters from a
 * run's function pointer: calling a starter only packs its arguments into a closure, and invoking
 * that closure performs the run and narrows its result to a row id or a failure.
 */
#include "imagegen/bridge_starters.hpp"

#include <utility>

#include "imagegen/asset_reference_run.hpp"
#include "imagegen/shot_image_run.hpp"

namespace tolvane::imagegen {

namespace {

// Needs only an `id` member of the record, so it serves both runs; the rest of the record is
// dropped here.
template <class T>
std::expected<std::string, BridgeRunFailure> outcome_of(RunResult<T> result) {
    if (result) return std::move(result->id);
    return std::unexpected(BridgeRunFailure{.error = std::move(result.error().error),
                                            .no_route = result.error().no_route});
}

// The run's own entry point, deferred: the input moves into the task untouched.
template <class Input, class Answer>
std::function<BridgeTask(Input, RowInserted)> starter_of(GenerationServices& services,
                                                         Answer (*run)(const Input&,
                                                                       GenerationServices&,
                                                                       const RowInserted&)) {
    return [&services, run](Input input, RowInserted on_row) -> BridgeTask {
        // The task owns its input and callback, since the starter's parameters are gone by the
        // time it runs; `services` stays a reference.
        return [&services, run, input = std::move(input), on_row = std::move(on_row)] {
            return outcome_of(run(input, services, on_row));
        };
    };
}

}  // namespace

ShotImageStarter shot_image_starter(GenerationServices& services) {
    return starter_of(services, &generate_shot_image);
}

AssetReferenceStarter asset_reference_starter(GenerationServices& services) {
    return starter_of(services, &generate_asset_reference);
}

}  // namespace tolvane::imagegen
