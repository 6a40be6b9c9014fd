#pragma once
// remove_tree: removes a folder and everything in it, as remove_all does, but
// an entry that another thread or program removes meanwhile (a database
// connection that closes takes its write-ahead files, a save renames its
// temporary file) is no failure. A link goes itself, not what it names.
//
// Errors: the OS error of the first entry that could not be removed. A
// missing folder is no error. Threads: any; it blocks on the file system.

#include <filesystem>
#include <system_error>

namespace tolvane {

std::error_code remove_tree(const std::filesystem::path& folder);

}  // namespace tolvane
