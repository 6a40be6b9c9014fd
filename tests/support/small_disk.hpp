#pragma once
// A file system of its own and of a few megabytes (a tmpfs mounted on a
// fresh folder), for tests of what happens when the disk is full. Mounting
// needs the privilege to mount; without it there is no disk. Unmounted, with
// everything on it, when the object dies.

#include <cstddef>
#include <filesystem>
#include <memory>

#include "support/temp_dir.hpp"

namespace tolvane::testing {

class SmallDisk {
public:
    // nullptr when this process may not mount a file system.
    static std::unique_ptr<SmallDisk> mount(std::size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::filesystem::path& path() const { return m_folder.path(); }
    // Writes a file until no byte more fits.
    void fill() const;

private:
    SmallDisk() = default;
    TempDir m_folder;
};

}  // namespace tolvane::testing
