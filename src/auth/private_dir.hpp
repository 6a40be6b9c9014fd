#pragma once
// The application directory as the credential files need it: created with
// its missing parents when absent, the directory itself 0700 so that no other
// user can even list the key and token files. An existing directory keeps
// its permissions (the user may have chosen them).
//
// Errors: the IoError of the first directory that cannot be created.
// Threads: any; two callers creating it at once both succeed.

#include <expected>
#include <filesystem>

#include "infra/io_error.hpp"

namespace tolvane::auth {

std::expected<void, IoError> ensure_private_dir(const std::filesystem::path& dir);

// Whether the metadata of `path` (links followed) can be read: the presence
// test of the key and token files, where anything unreadable counts as absent.
bool metadata_readable(const std::filesystem::path& path);

}  // namespace tolvane::auth
