#pragma once
// The writes of an accepted shot upsert, on the connection of the upsert's
// one transaction: the new shot (or the shot changed), the field update, the
// new range, the cleared bindings, then the item list replaced by exactly the
// one sent, reusing item rows where the asset, role and version allow. Answers
// the shot as stored afterwards, read on the same connection, without
// generations or pending job; the caller commits only what answered.
//
// Errors: a failed write or read-back goes through bridge_error_for_shot (on a
// create, through bridge_error_from_app_error).
// Threads: a bridge worker.

#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "infra/clock.hpp"
#include "mcp_socket/bridge_error.hpp"
#include "mcp_wire/records/shot_records.hpp"
#include "storyboard/shot_inputs.hpp"
#include "storyboard/shot_upsert.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::mcp_socket {

struct ShotUpsertPlan {
    // The shot to change, or the checked shot to create.
    std::optional<std::string> shot_id;
    std::optional<storyboard::CreateStoryboardShotInput> create;
    // Only with a flag set, and never on a create.
    std::optional<wire::ClearShotBindings> clear;
    // Start and end, checked against the document; only on a change.
    std::optional<std::pair<std::string, std::string>> range;
    std::optional<std::vector<storyboard::WantedShotItem>> items;
    // "start" or "end".
    std::optional<std::string> anchor_position;
};

std::expected<wire::ShotsResult, BridgeError> apply_shot_upsert(
    storyboard::StoryboardDb& db, const wire::UpsertShotParams& request, ShotUpsertPlan plan,
    const Clock& clock);

}  // namespace tolvane::mcp_socket
