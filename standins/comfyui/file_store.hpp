#pragma once
// The instance's image folders, in memory: "input" (uploads), "output" (what
// jobs save) and "temp" (previews), each holding files by subfolder and name.
//
// Threads: any; every member takes the store's lock.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

namespace tolvane::standins::comfyui {

struct StoredFileName {
    std::string type;  // "input", "output" or "temp"
    std::string subfolder;
    std::string filename;

    auto operator<=>(const StoredFileName&) const = default;
};

class FileStore {
public:
    static bool known_type(std::string_view type);

    void put(const StoredFileName& name, std::string bytes);
    std::optional<std::string> get(const StoredFileName& name) const;
    bool contains(const StoredFileName& name) const;

private:
    mutable std::mutex m_mutex;
    std::map<StoredFileName, std::string> m_files;
};

}  // namespace tolvane::standins::comfyui
