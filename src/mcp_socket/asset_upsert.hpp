#pragma once
// An asset upsert: a create (the asset and its version 1, filed in a Library
// section; a cover always in the built-in cover section) or a change of the
// fields of the current version, then the version operations (lock in under
// a label, rename a version, make another current). Every version id is
// checked before the first write of a change; those checks, the writes and
// the answer read back run in the storyboard's one transaction
// (storyboard/storyboard_transaction.hpp), so a refused or failed upsert
// leaves nothing behind.
//
// Threads: a bridge worker.

#include <expected>
#include <string_view>

#include "infra/clock.hpp"
#include "mcp_socket/bridge_error.hpp"
#include "mcp_wire/records/asset_records.hpp"
#include "storyboard/asset_records.hpp"

namespace tolvane::mcp_socket {

// 404 not_found with {"asset_id", "version_id"} unless a version of the asset has that id.
std::expected<void, BridgeError> require_asset_version(const storyboard::Asset& asset,
                                                       std::string_view version_id);

// The answer holds the one asset as stored afterwards, no sections and no style bible.
std::expected<wire::AssetsResult, BridgeError> apply_asset_upsert(
    const wire::UpsertAssetParams& request, const Clock& clock);

}  // namespace tolvane::mcp_socket
