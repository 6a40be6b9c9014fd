#pragma once
// What the two image routes share: the background run (its lane, the shot's
// first render adopted as its chosen still, the change notification, the
// outcome in the registry), the classification of a failed render, the short
// wait for the new row's id, and the prompt assembled from a style bible.
//
// Threads: the routes on bridge workers; the runs on the image lane.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "imagegen/bridge_starters.hpp"
#include "infra/clock.hpp"
#include "mcp_socket/data_changed.hpp"
#include "mcp_socket/image_run_lane.hpp"
#include "mcp_socket/run_registry.hpp"
#include "promptkit_compiler/style_bible.hpp"

namespace tolvane::mcp_socket {

class BridgeHost;

inline constexpr std::string_view IMAGEGEN_UNCONFIGURED_MESSAGE =
    "Tolvane Studio has no usable image-generation route for this request. Ask the user to check "
    "Studio's Image settings (ComfyUI workflow or cloud access), then try again.";

// No render route fitted: imagegen_unconfigured; an InvalidInput error with a
// complaint: invalid_input with the complaint sentence-cased; anything else
// studio_error with a fixed text (the row carries the render's own).
RunFailed classify_generation_failure(const imagegen::BridgeRunFailure& failure);

// The bible's medium, palette, light logic and line, then the text, each
// trimmed, the empty ones dropped, joined with ", ". The aspect never enters.
std::string style_bible_prompt(const promptkit::StyleBible& bible, std::string_view text);
// The same clauses, the cover's subject, then the cover clause, which is never empty.
std::string cover_art_prompt(const promptkit::StyleBible& bible, std::string_view subject);

// Where a run puts the id of the row its render inserted, for the route to name it.
class NewRowId {
public:
    void set(const std::string& id);
    std::optional<std::string> get() const;
    // Up to 8 tries 250 ms apart on the clock (about two seconds); none when
    // the run has not inserted its row by then (it waits behind another
    // render, or failed before the row).
    std::optional<std::string> await(const Clock& clock) const;

private:
    mutable std::mutex m_mutex;
    std::optional<std::string> m_id;
};

struct ImageRun {
    RunGuard guard;
    imagegen::BridgeTask task;
    std::shared_ptr<BridgeHost> host;
    std::string project_id;
    McpDataDomain domain = McpDataDomain::Shots;
    // For a shot run: the shot whose first render becomes its chosen still.
    std::optional<std::string> adopting_shot_id;
};

// Queues the run on the lane. When it ends it notifies the run's domain and
// records done or the classified failure; a run dropped before it ends
// (the lane closing) is recorded failed by its guard, without a notification.
void spawn_image_run(ImageRunLane& lane, ImageRun run);

}  // namespace tolvane::mcp_socket
