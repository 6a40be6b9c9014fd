#pragma once
// What stands where a document should be, told without opening it: opening a
// named pipe waits for a program at its other end, reading one waits for what
// that program writes, and a device may act on being opened. A document's
// reads and writes look here first and refuse such an entry at once, so that
// none of them, nor the work queued behind it, waits on it.
//
// Never fails; any thread; one stat call, nothing opened.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

enum class SpecialFile { NamedPipe, Socket, CharacterDevice, BlockDevice };

// What is at `path` (links followed) when it is neither a regular file nor a
// folder. None for those, for nothing there, and for a path that cannot be
// examined, whose own error the read or write then meets.
std::optional<SpecialFile> special_file_at(const std::filesystem::path& path);

// "{name} is a named pipe, not a regular file" (a socket, a character device,
// a block device), `name` as the caller knows the path.
std::string not_regular_file_text(std::string_view name, SpecialFile kind);

}  // namespace tolvane
