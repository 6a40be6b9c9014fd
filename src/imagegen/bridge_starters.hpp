#pragma once
// What the tool bridge starts its image renders with. A starter turns a
// request's input into a bridge task and does no work itself; running the
// task runs the very shot still or asset reference run that the interface
// command awaits. The task tells `on_row` the inserted row's id as soon as
// the row exists and yields that id when the render succeeded; it keeps of a
// failure the AppError, whose display text is exactly what the command answers,
// and whether no render route fitted the request.
//
// Threads: a starter may be called from any thread, any number of times. A
// task is run once, on a thread that may wait (it waits for the render),
// never on a worker of the runtime's pools. The services must outlive every task.

#include <expected>
#include <functional>
#include <string>

#include "imagegen/generation_services.hpp"
#include "imagegen/row_inserted.hpp"
#include "infra/app_error.hpp"
#include "storyboard/generation_records.hpp"
#include "storyboard/reference_image_records.hpp"

namespace tolvane::imagegen {

struct BridgeRunFailure {
    AppError error;
    bool no_route = false;
};

// On success: the id of the row the run inserted and rendered.
using BridgeTask = std::move_only_function<std::expected<std::string, BridgeRunFailure>()>;

using ShotImageStarter =
    std::function<BridgeTask(storyboard::GenerateShotImageInput, RowInserted on_row)>;
using AssetReferenceStarter =
    std::function<BridgeTask(storyboard::GenerateAssetReferenceInput, RowInserted on_row)>;

ShotImageStarter shot_image_starter(GenerationServices& services);
AssetReferenceStarter asset_reference_starter(GenerationServices& services);

}  // namespace tolvane::imagegen
