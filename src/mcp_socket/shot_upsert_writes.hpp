#pragma once
// The writes of an accepted shot upsert, on a shot that exists (changed, or
// just created): the field update, the new range, the cleared bindings, then
// the item list replaced by exactly the one sent, reusing item rows where the
// asset, role and version allow. Separate store calls, not one transaction:
// the first failure ends the upsert and what was written before it stays.
// Answers the shot as stored afterwards, without generations or pending job.
//
// Errors: a failed write or read-back goes through bridge_error_for_shot; a
// database that cannot be opened for the answer through bridge_error_from_app_error.
// Threads: a bridge worker; each store call opens its own connection.

#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "infra/clock.hpp"
#include "mcp_socket/bridge_error.hpp"
#include "servers/shared/wire/shot_records.hpp"

namespace tolvane::mcp_socket {

// An item of the request after its checks: the version given, or the asset's current one.
struct ResolvedShotItem {
    std::string asset_id;
    std::string asset_version_id;
    // "item" or "subject".
    std::string role;
};

struct ShotUpsertPlan {
    std::string shot_id;
    // Only with a flag set, and never on a create.
    std::optional<wire::ClearShotBindings> clear;
    // Start and end, checked against the document; only on a change.
    std::optional<std::pair<std::string, std::string>> range;
    std::optional<std::vector<ResolvedShotItem>> items;
    // "start" or "end".
    std::optional<std::string> anchor_position;
};

std::expected<wire::ShotsResult, BridgeError> apply_shot_upsert(
    const wire::UpsertShotParams& request, const ShotUpsertPlan& plan, const Clock& clock);

}  // namespace tolvane::mcp_socket
