/*
 * Builds the library entry for a stored workflow by copying the manifest's fields, marking it as
 * not built in, and filling in a default-constructed profile when the manifest has none.
 */
#include "comfy_workflows/workflow_manifest.hpp"

namespace tolvane::imagegen::comfy {

ComfyWorkflowInfo workflow_info_from_manifest(const WorkflowManifest& manifest) {
    return ComfyWorkflowInfo{
        .id = manifest.id,
        .name = manifest.name,
        .sha256 = manifest.sha256,
        .created_at = manifest.created_at,
        .warnings = manifest.warnings,
        .bindings = manifest.bindings,
        .builtin = false,
        .profile = manifest.profile.value_or(ComfyModelProfile{}),
    };
}

}  // namespace tolvane::imagegen::comfy
