/*
 * Mounts a size-limited tmpfs on a temporary folder and uses up its bytes or its inodes on demand.
 * The fill methods stop quietly at the first failed call, so a test sees the full disk through its
 * own writes.
 */
#include "support/small_disk.hpp"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tolvane::testing {

std::unique_ptr<SmallDisk> SmallDisk::mount(std::size_t bytes, std::optional<std::size_t> inodes) {
    std::unique_ptr<SmallDisk> disk(new SmallDisk());
    std::string options = "size=" + std::to_string(bytes);
    if (inodes) options += ",nr_inodes=" + std::to_string(*inodes);
    if (::mount("tmpfs", disk->path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) !=
        0) {
        // Returning here destroys the disk, whose unmount result is ignored, and so removes the
        // folder.
        return nullptr;
    }
    return disk;
}

// MNT_DETACH takes the mount off the path even while files on it are open. This body runs before
// m_folder is destroyed.
SmallDisk::~SmallDisk() {
    // The temporary folder is removed once the file system is off it.
    (void)::umount2(path().c_str(), MNT_DETACH);
}

void SmallDisk::fill() const {
    const int fd =
        ::open((path() / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::vector<char> block(4096, 'x');
    // A short write still counts as progress; only a write that adds nothing ends the loop.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
}

void SmallDisk::fill_leaving(std::size_t bytes) const {
    struct statvfs room {};
    if (::statvfs(path().c_str(), &room) != 0) return;
    const std::size_t free_bytes = static_cast<std::size_t>(room.f_bavail) * room.f_frsize;
    if (free_bytes <= bytes) return;
    const int fd =
        ::open((path() / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // With 1048576 bytes free and 4096 to leave, the filler gets 1044480 bytes.
    const std::vector<char> block(free_bytes - bytes, 'x');
    for (std::size_t written = 0; written < block.size();) {
        const ssize_t step = ::write(fd, block.data() + written, block.size() - written);
        if (step <= 0) break;
        written += static_cast<std::size_t>(step);
    }
    ::close(fd);
}

void SmallDisk::fill_inodes() const {
    for (int i = 0;; ++i) {
        // Each file is closed at once but keeps its inode, so the loop does not run out of
        // descriptors first.
        const int fd = ::open((path() / ("entry-" + std::to_string(i))).c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return;
        ::close(fd);
    }
}

}  // namespace tolvane::testing
