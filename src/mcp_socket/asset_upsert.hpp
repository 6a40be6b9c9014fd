#pragma once
// An asset upsert: a create (the asset and its version 1, filed in a Library
// section; a cover always in the built-in cover section) or a change of the
// fields of the current version, then the version operations (lock in under
// a label, rename a version, make another current). Every version id is
// checked before the first write of a change; later writes are separate
// store calls and stay when a later one fails. A create that fails after the
// asset exists answers the error with its id and "created": true in the data.
//
// Threads: a bridge worker; each store call opens its own connection.

#include <expected>
#include <string_view>

#include "infra/clock.hpp"
#include "mcp_socket/bridge_error.hpp"
#include "servers/shared/wire/asset_records.hpp"
#include "storyboard/asset_records.hpp"

namespace tolvane::mcp_socket {

// 404 not_found with {"asset_id", "version_id"} unless a version of the asset has that id.
std::expected<void, BridgeError> require_asset_version(const storyboard::Asset& asset,
                                                       std::string_view version_id);

// The answer holds the one asset as stored afterwards, no sections and no style bible.
std::expected<wire::AssetsResult, BridgeError> apply_asset_upsert(
    const wire::UpsertAssetParams& request, const Clock& clock);

}  // namespace tolvane::mcp_socket
