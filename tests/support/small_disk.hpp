#pragma once
// A file system of its own and of a few megabytes (a tmpfs mounted on a
// fresh folder), for tests of what happens when the disk is full: full of
// bytes, so writes fail, or, on a disk mounted with an inode limit, of
// entries, so even a new folder fails. Mounting needs the privilege to mount;
// without it there is no disk. Unmounted, with everything on it, when the
// object dies.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>

#include "support/temp_dir.hpp"

namespace tolvane::testing {

class SmallDisk {
public:
    // nullptr when this process may not mount a file system. With `inodes`,
    // at most that many files and folders fit, its root among them.
    static std::unique_ptr<SmallDisk> mount(std::size_t bytes,
                                            std::optional<std::size_t> inodes = std::nullopt);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::filesystem::path& path() const { return m_folder.path(); }
    // Writes a file until no byte more fits.
    void fill() const;
    // Writes a file that leaves only `bytes` free (in whole pages of the disk).
    void fill_leaving(std::size_t bytes) const;
    // Makes empty files until no entry more fits; only for a disk mounted
    // with an inode limit.
    void fill_inodes() const;

private:
    SmallDisk() = default;
    TempDir m_folder;
};

}  // namespace tolvane::testing
