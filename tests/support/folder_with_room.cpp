#include "support/folder_with_room.hpp"

namespace tolvane::testing {
namespace {

// Room for what a test puts there first, and few enough entries to fill at once.
constexpr std::size_t DISK_BYTES = 1 << 20;
constexpr std::size_t DISK_ENTRIES = 64;

}  // namespace

std::unique_ptr<FolderWithRoom> FolderWithRoom::make(Room room) {
    std::unique_ptr<FolderWithRoom> folder(new FolderWithRoom(room));
    if (room == Room::Plenty) return folder;
    folder->m_disk = SmallDisk::mount(DISK_BYTES, DISK_ENTRIES);
    if (!folder->m_disk) return nullptr;
    return folder;
}

const std::filesystem::path& FolderWithRoom::path() const {
    return m_disk ? m_disk->path() : m_own.path();
}

void FolderWithRoom::use_up() const {
    if (m_room == Room::NoEntries) m_disk->fill_inodes();
    if (m_room == Room::NoBytes) m_disk->fill();
}

}  // namespace tolvane::testing
