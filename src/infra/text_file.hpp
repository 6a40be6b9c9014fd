#pragma once
// Reading a whole file as UTF-8 text.
//
// Errors: the OS error of open or read (a folder gives "Is a directory (os
// error 21)"), or InvalidData "stream did not contain valid UTF-8" when the
// bytes are not UTF-8. Safe from any thread.

#include <expected>
#include <filesystem>
#include <string>

#include "infra/io_error.hpp"

namespace tolvane {

std::expected<std::string, IoError> read_text_file(const std::filesystem::path& path);

// read_text_file for a path where a named pipe, a socket or a device may
// stand, as at a document's: opened through open_for_reading, so that such an
// entry, even one put there after a look, is refused at once, never waited on:
// InvalidInput "{path} is a named pipe, not a regular file" (a socket, a
// device).
std::expected<std::string, IoError> read_regular_text_file(const std::filesystem::path& path);

// Reads from an open descriptor to its end; the caller keeps ownership of fd.
std::expected<std::string, IoError> read_text_fd(int fd);

}  // namespace tolvane
