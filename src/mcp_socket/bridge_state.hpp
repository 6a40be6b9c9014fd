#pragma once
// The state every request of one running bridge sees: the application, the
// run registry, the file lock, the permits, the crash-report client, the
// speech cache folder, the starters of its image renders and the lane they
// run on. Built once per start; requests share it by reference, background
// runs by its shared parts.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "imagegen/bridge_starters.hpp"
#include "infra/clock.hpp"
#include "mcp_socket/image_run_lane.hpp"
#include "mcp_socket/permit_pool.hpp"
#include "mcp_socket/run_registry.hpp"

namespace tolvane::mcp_socket {

inline constexpr std::size_t SYNTHESIS_PERMITS = 32;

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
    // Taken by the synthesis route only, never waited for.
    std::shared_ptr<PermitPool> synthesis_permits = PermitPool::create(SYNTHESIS_PERMITS);
    // Lets one narration run work at a time in the whole application.
    std::shared_ptr<PermitPool> narration_run_permit = PermitPool::create(1);
    // The application's cache folder, absent when it cannot be resolved; the
    // synthesis route writes its files in its "tts_mcp" folder.
    std::optional<std::filesystem::path> cache_dir;
    // One bridge image render at a time, shot stills and asset references alike.
    std::shared_ptr<ImageRunLane> image_runs = std::make_shared<ImageRunLane>();
};

}  // namespace tolvane::mcp_socket
