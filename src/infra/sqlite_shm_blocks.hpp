#pragma once
// The blocks behind SQLite's shared-memory index. A WAL database keeps its
// index in a "-shm" file beside it, which SQLite grows by writing one byte
// to each new memory page and then maps. Where the file system's blocks are
// smaller than a page (ext4 makes 1 KiB blocks on a disk of under 512 MiB),
// the rest of each page stays a hole; the first write to it through the
// mapping needs a block, and on a full disk the kernel answers that with
// SIGBUS, which ends the process.

namespace tolvane::sqlite {

// From now on every writable shared mapping SQLite's unix VFS makes has all
// its blocks allocated first (fallocate). When they cannot be had, the
// mapping fails with the system's error, ENOSPC on a full disk, which SQLite
// answers as SQLITE_IOERR_SHMMAP with that error number. A file system that
// cannot allocate ahead is mapped as before. Call once, before the first
// connection opens; SQLite's table of system calls is not guarded.
void allocate_shared_mappings_ahead();

}  // namespace tolvane::sqlite
