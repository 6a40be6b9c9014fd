#pragma once
// Helpers of the document suites: fixtures, and documents compared without
// their random paragraph ids.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>

#include "support/temp_dir.hpp"

namespace tolvane::testing {

inline std::string read_document_fixture(std::string_view name) {
    return read_file(std::filesystem::path(TOLVANE_DOCUMENT_FIXTURES) / name);
}

// The node with every paragraph id replaced by "ID", so that documents can be
// compared by shape.
inline nlohmann::json without_ids(nlohmann::json node) {
    if (node.is_object()) {
        if (node.value("type", "") == "paragraph" && node.contains("attrs") &&
            node["attrs"].contains("id"))
            node["attrs"]["id"] = "ID";
        for (auto& [key, value] : node.items()) value = without_ids(value);
    } else if (node.is_array()) {
        for (auto& child : node) child = without_ids(child);
    }
    return node;
}

}  // namespace tolvane::testing
