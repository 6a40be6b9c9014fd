/*
 * Keeps files in one ordered map from full path to text, with no record of directories: apart from
 * the seeded one, a directory exists only as the prefix of some path. list therefore derives its
 * answer from the keys. read and write take paths as given, so the caller runs valid_path first.
 */
#include "comfyui/user_data_store.hpp"

namespace tolvane::standins::comfyui {

namespace {

constexpr std::string_view SEEDED_DIRECTORY = "workflows";

}  // namespace

bool UserDataStore::valid_path(std::string_view path) {
    if (path.empty()) return false;
    for (;;) {
        const std::size_t end = path.find('/');
        std::string_view segment = path.substr(0, end);
        // Leading, doubled and trailing slashes each leave an empty segment: "a/" passes "a", then
        // meets "" and is refused.
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (end == std::string_view::npos) return true;
        path.remove_prefix(end + 1);
    }
}

std::optional<std::vector<std::string>> UserDataStore::list(std::string_view dir,
                                                            Recurse recurse) const {
    // The slash keeps similar names apart: "work/" does not match "workflows/a.json".
    const std::string prefix = std::string(dir) + "/";
    std::lock_guard lock(m_mutex);
    std::vector<std::string> names;
    for (const auto& [path, text] : m_files) {
        if (!path.starts_with(prefix)) continue;
        std::string relative = path.substr(prefix.size());
        if (recurse == Recurse::Yes || relative.find('/') == std::string::npos) {
            names.push_back(std::move(relative));
        }
    }
    if (names.empty() && dir != SEEDED_DIRECTORY) {
        // Without recursion, a directory whose files all lie in deeper folders must give an empty
        // list, not nullopt. Keys are sorted, so if any starts with the prefix, the first one not
        // below it does.
        const bool has_subfolders = m_files.lower_bound(prefix) != m_files.end() &&
                                    m_files.lower_bound(prefix)->first.starts_with(prefix);
        if (!has_subfolders) return std::nullopt;
    }
    return names;
}

std::optional<std::string> UserDataStore::read(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    auto found = m_files.find(path);
    if (found == m_files.end()) return std::nullopt;
    return found->second;
}

bool UserDataStore::write(const std::string& path, std::string text, bool overwrite) {
    std::lock_guard lock(m_mutex);
    // try_emplace leaves text unmoved when the key already exists, so it can still be assigned
    // below.
    auto [at, inserted] = m_files.try_emplace(path, std::move(text));
    if (inserted) return true;
    if (!overwrite) return false;
    at->second = std::move(text);
    return true;
}

}  // namespace tolvane::standins::comfyui
