#pragma once
// manifest.json, kept beside each stored library workflow: what the import
// recorded about it. Its own keys are snake_case; the nested bindings and
// profile keep their camelCase keys. Written pretty-printed, every key
// present, an absent profile as null.

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>

#include "comfy_client/records.hpp"
#include "infra/json/options.hpp"

namespace tolvane::imagegen::comfy {

struct WorkflowManifest {
    // A lower-case UUID v4, also the folder's name.
    std::string id;
    std::string name;
    // Of the workflow.api.json bytes as stored at import.
    std::string sha256;
    ComfyBindings bindings;
    // RFC 3339 in UTC.
    std::string created_at;
    std::vector<std::string> warnings;
    // Absent in manifests written before profiles existed.
    std::optional<ComfyModelProfile> profile;
};
BOOST_DESCRIBE_STRUCT(WorkflowManifest, (),
                      (id, name, sha256, bindings, created_at, warnings, profile))

constexpr auto json_record(std::type_identity<WorkflowManifest>) {
    return json::record({}, json::field("warnings", json::Flag::Optional));
}

// The library entry a manifest stands for; the unknown profile when it has none.
ComfyWorkflowInfo workflow_info_from_manifest(const WorkflowManifest& manifest);

}  // namespace tolvane::imagegen::comfy
