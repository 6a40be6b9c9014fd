/*
 * Keeps files as byte strings in a map keyed by type, subfolder and name, with one mutex around
 * each access. Callers get copies, never references into the map.
 */
#include "comfyui/file_store.hpp"

namespace tolvane::standins::comfyui {

bool FileStore::known_type(std::string_view type) {
    // The match is exact, so "Output" and an empty type are unknown.
    return type == "input" || type == "output" || type == "temp";
}

void FileStore::put(const StoredFileName& name, std::string bytes) {
    std::lock_guard lock(m_mutex);
    // Adds the file or replaces the one already held under that full name.
    m_files[name] = std::move(bytes);
}

std::optional<std::string> FileStore::get(const StoredFileName& name) const {
    std::lock_guard lock(m_mutex);
    auto found = m_files.find(name);
    if (found == m_files.end()) return std::nullopt;
    // Copied while the lock is held, so a later put cannot change what the caller reads.
    return found->second;
}

bool FileStore::contains(const StoredFileName& name) const {
    std::lock_guard lock(m_mutex);
    return m_files.contains(name);
}

}  // namespace tolvane::standins::comfyui
