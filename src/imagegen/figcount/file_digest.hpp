#pragma once
// The SHA-256 of a file on disk, streamed through a fixed 8 KiB buffer so a
// 175 MB model never sits in memory.
//
// Errors: the operating system's error of the open or of a read (a read
// interrupted by a signal is retried). Threads: any; blocking.

#include <expected>
#include <filesystem>
#include <string>

#include "infra/io_error.hpp"

namespace tolvane::imagegen::figcount {

// 64 lowercase hexadecimal characters, two per digest byte in order.
std::expected<std::string, IoError> sha256_file(const std::filesystem::path& path);

}  // namespace tolvane::imagegen::figcount
