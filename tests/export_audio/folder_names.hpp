#pragma once
// The names in a folder, sorted: what an export left behind.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace tolvane::export_::audio::testing {

inline std::vector<std::string> folder_names(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tolvane::export_::audio::testing
