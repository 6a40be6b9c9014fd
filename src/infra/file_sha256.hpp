#pragma once
// The SHA-256 of a file on disk, streamed through a fixed 8 KiB buffer so a
// large file never sits in memory whole.
//
// Errors: the operating system's error of the open or of a read (a read
// interrupted by a signal is retried); `opening` tells which of the two.
// Threads: any; blocking.

#include <expected>
#include <filesystem>
#include <string>

#include "infra/io_error.hpp"

namespace tolvane {

struct FileDigestFailure {
    bool opening = false;
    IoError error;
};

// 64 lowercase hexadecimal characters, two per digest byte in order.
std::expected<std::string, FileDigestFailure> file_sha256(const std::filesystem::path& path);

}  // namespace tolvane
