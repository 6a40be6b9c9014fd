#include "infra/sqlite_shm_blocks.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mman.h>

#include <cerrno>

namespace tolvane::sqlite {

namespace {

using MapCall = void* (*)(void*, size_t, int, int, int, off_t);

// The unix VFS's own call, kept when the allocating one takes its place.
MapCall system_mmap = nullptr;

// The file SQLite maps has its size already; this gives that range blocks.
int allocate(int fd, off_t offset, size_t length) {
    int rc = 0;
    do {
        rc = ::fallocate(fd, 0, offset, static_cast<off_t>(length));
    } while (rc != 0 && errno == EINTR);
    return rc == 0 || errno == EOPNOTSUPP ? 0 : errno;
}

void* map_allocated(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    const bool shared_writes = (protection & PROT_WRITE) != 0 && (flags & MAP_SHARED) != 0;
    if (fd >= 0 && shared_writes) {
        if (const int error = allocate(fd, offset, length); error != 0) {
            // SQLite reads the cause from errno once the mapping has failed.
            errno = error;
            return MAP_FAILED;
        }
    }
    return system_mmap(address, length, protection, flags, fd, offset);
}

}  // namespace

void allocate_shared_mappings_ahead() {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs || vfs->iVersion < 3 || !vfs->xSetSystemCall) return;
    system_mmap = reinterpret_cast<MapCall>(vfs->xGetSystemCall(vfs, "mmap"));
    if (!system_mmap) return;
    (void)vfs->xSetSystemCall(vfs, "mmap", reinterpret_cast<sqlite3_syscall_ptr>(&map_allocated));
}

}  // namespace tolvane::sqlite
