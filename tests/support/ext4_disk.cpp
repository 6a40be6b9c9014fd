#include "support/ext4_disk.hpp"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "support/run_program.hpp"

namespace tolvane::testing {

namespace {

namespace fs = std::filesystem;

// posix_spawn takes no search path; the tools live in the system's folders.
std::optional<std::string> find_program(const std::string& name) {
    for (const char* folder : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}) {
        const fs::path candidate = fs::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return std::nullopt;
}

}  // namespace

std::expected<std::unique_ptr<Ext4Disk>, std::string> Ext4Disk::mount(std::size_t bytes) {
    if (::geteuid() != 0) return std::unexpected("mounting an ext4 image needs root");
    const auto mkfs = find_program("mkfs.ext4");
    const auto mount_program = find_program("mount");
    if (!mkfs || !mount_program) return std::unexpected("mkfs.ext4 or mount is not installed");
    std::unique_ptr<Ext4Disk> disk(new Ext4Disk());
    const fs::path image = disk->m_image_folder / "disk.img";
    {
        const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
            if (fd >= 0) ::close(fd);
            return std::unexpected("the image file could not be made");
        }
        ::close(fd);
    }
    const auto made = run_program({*mkfs, "-q", "-F", "-m", "0", image.string()});
    if (made.exit_code != 0) return std::unexpected("mkfs.ext4 failed: " + made.output);
    const auto mounted =
        run_program({*mount_program, "-o", "loop", image.string(), disk->path().string()});
    if (mounted.exit_code != 0) return std::unexpected("mount -o loop failed: " + mounted.output);
    return disk;
}

Ext4Disk::~Ext4Disk() {
    // mount -o loop frees its loop device when the file system goes.
    (void)::umount2(path().c_str(), MNT_DETACH);
}

std::size_t Ext4Disk::free_bytes() const {
    struct statvfs room {};
    if (::statvfs(path().c_str(), &room) != 0) return 0;
    return static_cast<std::size_t>(room.f_bavail) * room.f_bsize;
}

void Ext4Disk::leave_free(std::size_t bytes) const {
    const int fd =
        ::open((path() / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::vector<char> block(64 << 10, 'x');
    // ext4 refuses a write of a page whose blocks and the metadata for them it
    // cannot promise, and holds back room for blocks not yet written out until
    // they are: the file grows by ever smaller writes until a round after a
    // sync adds nothing.
    off_t size = 0;
    for (off_t round_start = -1; size != round_start; ::fsync(fd)) {
        round_start = size;
        for (const std::size_t piece : {block.size(), std::size_t{1} << 10}) {
            for (ssize_t written; (written = ::write(fd, block.data(), piece)) > 0;) {
                size += written;
            }
        }
    }
    for (std::size_t room = free_bytes(); room < bytes && size > 0; room = free_bytes()) {
        size = std::max<off_t>(0, size - static_cast<off_t>(bytes - room));
        if (::ftruncate(fd, size) != 0) break;
        ::fsync(fd);
    }
    ::close(fd);
}

}  // namespace tolvane::testing
