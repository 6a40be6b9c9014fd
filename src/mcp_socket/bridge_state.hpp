#pragma once
// The state every request of one running bridge sees: the application, the
// run registry, the file lock, the crash-report client, the starters of its
// image renders and the lane they run on. Built once per start; requests
// share it by reference.

#include <filesystem>
#include <memory>
#include <mutex>

#include "imagegen/bridge_starters.hpp"
#include "infra/clock.hpp"
#include "mcp_socket/image_run_lane.hpp"
#include "mcp_socket/run_registry.hpp"

namespace tolvane::mcp_socket {

class BridgeHost;
class CrashReportClient;

struct BridgeState {
    std::shared_ptr<BridgeHost> host;
    std::shared_ptr<CrashReportClient> crash_reports;
    RunRegistry runs;
    // Serialises what rewrites a file's paragraph ids or paragraph-keyed rows:
    // writes, deletes and reads that return paragraphs. Held only around disk
    // work, never across socket I/O, so a waiter always waits on a holder that runs.
    std::shared_ptr<std::mutex> file_lock = std::make_shared<std::mutex>();
    // Where the signed-in check finds the stored tokens.
    std::filesystem::path app_dir;
    const Clock* clock = &system_clock();
    // Empty when the application has no generation services.
    imagegen::ShotImageStarter shot_image_starter;
    imagegen::AssetReferenceStarter asset_reference_starter;
    // One bridge image render at a time, shot stills and asset references alike.
    std::shared_ptr<ImageRunLane> image_runs = std::make_shared<ImageRunLane>();
};

}  // namespace tolvane::mcp_socket
