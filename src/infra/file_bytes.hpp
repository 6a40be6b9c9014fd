#pragma once
// Reading a whole file as raw bytes (images, PDF files), with an optional cap
// so that an oversized input is refused before it fills memory.
//
// Errors: the OS error of open or read; a file holding more than `limit`
// bytes is IoError FileTooLarge ("file is larger than {limit} bytes"), found
// while reading, so a file that grows after a size check is still caught.
// Safe from any thread; blocking.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <limits>
#include <string>

#include "infra/io_error.hpp"

namespace tolvane {

std::expected<std::string, IoError> read_file_bytes(
    const std::filesystem::path& path, std::size_t limit = std::numeric_limits<std::size_t>::max());

// read_file_bytes for a path where a named pipe, a socket or a device may
// stand, as at a document's: opened through open_for_reading, so that such an
// entry, even one put there after a look, is refused at once, never waited on:
// InvalidInput "{path} is a named pipe, not a regular file" (a socket, a
// device).
std::expected<std::string, IoError> read_regular_file_bytes(
    const std::filesystem::path& path, std::size_t limit = std::numeric_limits<std::size_t>::max());

// Reads from an open descriptor to its end; the caller keeps ownership of fd.
std::expected<std::string, IoError> read_fd_bytes(
    int fd, std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace tolvane
