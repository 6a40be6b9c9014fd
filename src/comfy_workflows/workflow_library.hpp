#pragma once
// The workflow library: the user's imported workflows, one folder each under
// comfy_workflows/ in the application directory (workflow.api.json exactly as
// supplied, an optional workflow.ui.json, manifest.json), presented together
// with the built-in templates as one list.
//
// Listing reads only the small manifests and parses no graph. Reading one
// workflow parses its graph only when the file no longer matches the
// manifest's digest or the manifest predates model profiles.
//
// Errors are one sentence fit to show the user. Ids are checked before they
// become paths (workflow_dir). Nothing is locked: an import makes a fresh
// random folder, and a delete racing a read makes the read fail with one of
// its sentences.
//
// Threads: any; blocking file I/O.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comfy_client/records.hpp"
#include "infra/clock.hpp"
#include "infra/result.hpp"

namespace tolvane::imagegen::comfy {

// A workflow as a render or a conversion uses it.
struct LibraryWorkflow {
    // Hash, bindings and profile as of the stored file.
    ComfyWorkflowInfo info;
    // workflow.api.json exactly as stored.
    std::string api_json;
};

// Trims the name, validates the graph with parse_api_workflow, derives its
// profile and stores it under a new UUID v4; `clock` dates the import.
// Errors, nothing written: "Give the workflow a name."; the validator's
// sentence unchanged. Errors after the folder exists (it is left without a
// manifest, so the library never shows it): "Failed to create workflow
// folder: {}", "Failed to store the workflow: {}", "Failed to store the
// UI-format workflow: {}", "Failed to write the workflow manifest: {}".
TextResult<ComfyWorkflowInfo> import_workflow(const std::filesystem::path& app_dir,
                                              std::string_view name, std::string_view api_json,
                                              std::optional<std::string_view> ui_json,
                                              const Clock& clock = system_clock());

// The imports, newest createdAt first (a missing root gives none, a folder
// without a readable manifest is skipped with a WARN), then the built-ins in
// registry order. Declared fallible; it never fails.
TextResult<std::vector<ComfyWorkflowInfo>> list_all_workflows(const std::filesystem::path& app_dir);

// The workflow's record as it should be used for a render and its stored API
// text. A "builtin:" id comes from the registry ("The selected ComfyUI
// workflow ({}) is not one of this version's built-ins — pick another in
// Settings."); otherwise: workflow_dir's error; "The selected ComfyUI
// workflow ({}) is no longer in the library — pick another in Settings.";
// read_manifest's errors; "Workflow JSON is unreadable: {}"; for a file
// edited since import, "The stored workflow JSON was edited and is no longer
// valid JSON: {}" or the tag validator's sentence. A manifest without a
// profile gets one derived and written back once; failing that, the unknown
// profile and a WARN, never an error.
TextResult<LibraryWorkflow> read_workflow(const std::filesystem::path& app_dir,
                                          std::string_view id);

// Removes the workflow's folder; an id whose folder is already gone succeeds.
// Errors: "Built-in workflows can't be deleted"; workflow_dir's error;
// "Failed to delete the workflow: {}". Settings naming the id are left alone.
TextResult<void> delete_workflow(const std::filesystem::path& app_dir, std::string_view id);

}  // namespace tolvane::imagegen::comfy
