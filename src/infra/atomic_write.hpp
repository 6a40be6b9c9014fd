#pragma once
// Whole-file writes that a crash or a failure can never leave half done: the
// bytes go to a temporary file in the same folder (".<name>.tmp-<random>"),
// which is flushed to disk, renamed over the final name, and the folder is
// flushed so the rename itself survives a power cut.
//
// Errors: every failure is an IoError carrying the OS error (the folder cannot
// be opened, the write or fsync fails, the rename fails). On any failure the
// temporary file is removed and the existing file, if any, is untouched.
// Threads: safe from any thread; concurrent writers of the same path each
// rename a complete file, and the last rename wins. Blocking (fsync): keep it
// off the main thread for anything but small files.

#include <filesystem>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane {

enum class IfExists {
    Replace,  // rename over an existing file, keeping its permission bits
    Refuse,   // create only: an existing file is IoError AlreadyExists
};

// A replaced file keeps its permission bits; a new file gets 0666 less the umask.
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                   IfExists if_exists = IfExists::Replace);

// Renames `from` to `to` (files or folders) and never replaces anything already
// at `to`: that case is IoError AlreadyExists and both stay as they were.
// A missing `from` is IoError NotFound.
Result<void> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tolvane
