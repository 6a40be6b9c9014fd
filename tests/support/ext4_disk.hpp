#pragma once
// An ext4 file system of its own (`mkfs.ext4 -m 0` on an image file,
// loop-mounted on a fresh folder), for tests of what a nearly full disk does
// where tmpfs behaves otherwise: a small ext4 has blocks of 1 KiB, smaller
// than a memory page. Making and mounting it needs root, mkfs.ext4 and loop
// devices; without them there is no disk and the reason says which is missing.
// Unmounted, and its image removed, when the object dies.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "support/temp_dir.hpp"

namespace tolvane::testing {

class Ext4Disk {
public:
    // The disk, or why this machine cannot make one.
    static std::expected<std::unique_ptr<Ext4Disk>, std::string> mount(std::size_t bytes);
    ~Ext4Disk();
    Ext4Disk(const Ext4Disk&) = delete;
    Ext4Disk& operator=(const Ext4Disk&) = delete;

    const std::filesystem::path& path() const { return m_folder.path(); }
    // What an unprivileged writer may still use, as statvfs reports it.
    std::size_t free_bytes() const;
    // Fills the disk with a file, then shortens it until `bytes` are free:
    // ext4 keeps metadata for the file, so the room is measured, not reckoned.
    void leave_free(std::size_t bytes) const;

private:
    Ext4Disk() = default;
    TempDir m_image_folder;
    TempDir m_folder;
};

}  // namespace tolvane::testing
