#pragma once
// manifest.json in a library workflow's folder, read and written whole. The
// write goes through a temporary file and a rename, so a crash mid-write
// leaves the old manifest or the new one, never half of either: a folder with
// a torn manifest would silently drop out of the library.
//
// Threads: any; blocking file I/O (one small file).

#include <filesystem>

#include "comfy_workflows/workflow_manifest.hpp"
#include "infra/result.hpp"

namespace tolvane::imagegen::comfy {

// Errors: "Workflow manifest is unreadable: {system error}" when the file
// cannot be read, "Workflow manifest is corrupt: {reader error}" when it is
// not a WorkflowManifest, and also when its id is not the folder's name.
TextResult<WorkflowManifest> read_manifest(const std::filesystem::path& folder);

// Pretty-printed, all seven keys, replacing any manifest there. Error:
// "Failed to write the workflow manifest: {system error}".
TextResult<void> write_manifest(const std::filesystem::path& folder,
                                const WorkflowManifest& manifest);

}  // namespace tolvane::imagegen::comfy
