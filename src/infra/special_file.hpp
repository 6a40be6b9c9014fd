#pragma once
// What stands where a document should be, and the open that reads one without
// waiting on it: opening a named pipe waits for a program at its other end,
// reading one waits for what that program writes, and a device may act on
// being opened. A document's writes look here first and refuse such an entry
// at once, and its reads open through here, so that none of them, nor the work
// queued behind it, waits on it, even when one is put in place after the look.
//
// Never fails but as said below; any thread.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "infra/file_descriptor.hpp"
#include "infra/io_error.hpp"

namespace tolvane {

enum class SpecialFile { NamedPipe, Socket, CharacterDevice, BlockDevice };

// What is at `path` (links followed) when it is neither a regular file nor a
// folder. None for those, for nothing there, and for a path that cannot be
// examined, whose own error the read or write then meets. One stat call,
// nothing opened.
std::optional<SpecialFile> special_file_at(const std::filesystem::path& path);

// Why open_for_reading gave no descriptor: what stood there, or the OS error.
using OpenRefusal = std::variant<SpecialFile, IoError>;

// `path` (links followed) opened to be read. special_file_at looks first, so
// that a device is not opened in the usual case; the open never waits (a pipe
// put there since opens at once) and what it opened is examined again, so only
// a regular file or a folder (whose read then fails "Is a directory") is
// handed back. Errors: the special file found, or the OS error of the open.
std::expected<infra::FileDescriptor, OpenRefusal> open_for_reading(
    const std::filesystem::path& path);

// "{name} is a named pipe, not a regular file" (a socket, a character device,
// a block device), `name` as the caller knows the path.
std::string not_regular_file_text(std::string_view name, SpecialFile kind);

// The refusal as an I/O error: the OS error itself, or InvalidInput with
// not_regular_file_text(name, kind).
IoError refusal_error(const OpenRefusal& refusal, std::string_view name);

}  // namespace tolvane
