#pragma once
// The member of a graph's JSON object, for the readers that walk workflow
// graphs: nullptr when the value is no object or has no such key.

#include <string_view>

#include <nlohmann/json.hpp>

namespace tolvane::imagegen::comfy {

inline const nlohmann::json* json_member(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

}  // namespace tolvane::imagegen::comfy
