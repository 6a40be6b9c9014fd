#pragma once
// Where a test of a failing write puts its files: its own temporary folder,
// which has room, or a small disk of its own (SmallDisk) that it fills, of
// entries or of bytes, once what the test needs is in place there.

#include <filesystem>
#include <memory>

#include "support/small_disk.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::testing {

enum class Room {
    Plenty,     // the test's own temporary folder
    NoEntries,  // a disk where no new file or folder fits
    NoBytes,    // a disk where no byte more fits
};

class FolderWithRoom {
public:
    // nullptr when `room` needs a disk of its own and this process may not mount one.
    static std::unique_ptr<FolderWithRoom> make(Room room);

    const std::filesystem::path& path() const;
    // Leaves the room the folder was made for: a disk is filled, the test's own
    // folder stays as it is.
    void use_up() const;

private:
    explicit FolderWithRoom(Room room) : m_room(room) {}

    Room m_room;
    TempDir m_own;
    std::unique_ptr<SmallDisk> m_disk;
};

}  // namespace tolvane::testing
