#pragma once
// comfy_settings.json in the application directory: the one ComfySettings
// record, read afresh by every consumer and written whole.
//
// The file is pretty JSON (two-space indentation, the nine keys in record
// order, override entries in ascending key order, no newline after the
// closing brace), written atomically. Every save, and every load-modify-save
// through update_settings, runs under one process-wide mutex and re-reads the
// file inside it, so two writers never lose each other's change.
//
// Threads: any; blocking file I/O (small files).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "comfy_client/records.hpp"
#include "infra/result.hpp"

namespace tolvane::imagegen::comfy {

// enabled false, baseUrl "http://127.0.0.1:8188", everything else empty.
ComfySettings fresh_install_settings();

// Never fails: a missing or unreadable file gives the fresh-install record
// (an unparsable one after a WARN "comfy_settings.json is unreadable —
// falling back to defaults"). `configured` says whether the file exists.
ComfySettings load_settings(const std::filesystem::path& app_dir);

// Stores `settings` with its address normalised (blank: ""), empty pins and a
// 0 VRAM floor as null, and `configured` true; returns the record written.
// Errors (texts of their own, no kind): normalize_base_url's text; "Failed to
// create app data directory: " or "Failed to write ComfyUI settings: "
// followed by the system error, either with Rejection::FULL_DISK_RECORD when a
// full disk (ENOSPC or EDQUOT) caused it.
KindedResult<ComfySettings> save_settings(const std::filesystem::path& app_dir,
                                          const ComfySettings& settings);

// Loads, applies `change` and saves, all under the settings mutex, so that a
// change made between the load and the save by another writer is not lost.
// Errors: those of save_settings.
KindedResult<ComfySettings> update_settings(const std::filesystem::path& app_dir,
                                            const std::function<void(ComfySettings&)>& change);

// The image pin in effect: defaultWorkflowId trimmed, nothing when null or blank.
std::optional<std::string> pinned_workflow_id(const ComfySettings& settings);

}  // namespace tolvane::imagegen::comfy
