#pragma once
// The node classes the stand-in knows, with the schema its /object_info
// answers for each ({"input": {"required", "optional"}, "input_order",
// "output", "output_name", "output_node", ...}). Model pickers list the files
// of the model folders they load from.
//
// Built once at start and read-only afterwards; any thread.

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::standins::comfyui {

// Model folder → the file names it holds, in the order the instance lists them.
using ModelFolders = std::map<std::string, std::vector<std::string>>;

ModelFolders default_model_folders();

// What a job does with a node of the class.
enum class NodeRole {
    Plain,
    Sampler,        // reports sampler steps as progress
    SaveOutput,     // saves a picture to the output folder
    PreviewOutput,  // saves a picture to the temp folder
    SaveAnimated,   // saves an animated file to the output folder
};

class NodeCatalogue {
public:
    explicit NodeCatalogue(const ModelFolders& folders);

    // The schema of the class, or nullopt when the class is unknown.
    const nlohmann::json* schema(const std::string& class_type) const;
    NodeRole role(const std::string& class_type) const;

private:
    struct Entry {
        nlohmann::json schema;
        NodeRole role;
    };
    std::map<std::string, Entry, std::less<>> m_classes;
};

}  // namespace tolvane::standins::comfyui
