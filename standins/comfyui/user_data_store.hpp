#pragma once
// The instance's user-data area in memory: text files by their path relative
// to the area ("workflows/tolvane/a.json"). The "workflows" directory exists
// from the start, as on a fresh instance, so its listing is empty rather than
// missing.
//
// Threads: any; every member takes the store's lock.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::standins::comfyui {

enum class Recurse { No, Yes };

class UserDataStore {
public:
    // A relative path of non-empty segments, none of them "." or "..".
    static bool valid_path(std::string_view path);

    // The files under `dir`, relative to it, in ascending order; nullopt when
    // no such directory exists.
    std::optional<std::vector<std::string>> list(std::string_view dir, Recurse recurse) const;
    std::optional<std::string> read(const std::string& path) const;
    // False when the file exists and `overwrite` is off.
    bool write(const std::string& path, std::string text, bool overwrite);

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string, std::less<>> m_files;
};

}  // namespace tolvane::standins::comfyui
