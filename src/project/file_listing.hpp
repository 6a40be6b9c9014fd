#pragma once
// Files offered to the chat as context: the listing of a project's visible
// regular files and the reading of one picked file as UTF-8 text.
//
// Threads: synchronous, on the caller's thread; nothing on disk changes.
// Errors: the command's error text. Every path in a log event is scrubbed.

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <boost/describe/class.hpp>

#include "infra/result.hpp"

namespace tolvane::project::files {

struct ProjectFile {
    std::string path;  // project-relative, "/" between components
    std::string name;  // "unknown" when the name is not UTF-8
    std::uint64_t size = 0;
    bool is_text = false;  // by extension, case-sensitive
};
BOOST_DESCRIBE_STRUCT(ProjectFile, (), (path, name, size, is_text))

// [content, MIME type, size in bytes], the size as read before the content.
using ChatFileContent = std::tuple<std::string, std::string, std::uint64_t>;

inline constexpr std::uint64_t MAX_CHAT_FILE_BYTES = 1024 * 1024;

// Every regular file outside .studio whose name does not begin with ".",
// sorted by the bytes of its path. A missing project answers an empty list;
// unreadable entries are skipped and unreadable sizes read as 0.
std::vector<ProjectFile> list_project_files(std::string_view project_id);

// Reads the file at an absolute path, at most MAX_CHAT_FILE_BYTES, as the chat
// attaches it: only a regular file inside a project folder of the data
// directory and outside that project's .studio, links resolved. Refusals, in
// the order of the checks:
//   "The file path must be absolute"
//   "File does not exist" (a dangling link included)
//   "Files in the application data directory cannot be attached" (credential
//   stores live there)
//   "Failed to read file (may not be a text file): {reason}" for a folder, a
//   FIFO or a device
//   "Only files inside a project can be attached"
//   "Files in a project's .studio folder cannot be attached"
//   "File size ({n} bytes) exceeds maximum allowed size (1MB)"
//   "Failed to read file (may not be a text file): {reason}" for a file that
//   is not UTF-8
TextResult<ChatFileContent> read_file_content_for_chat(std::string_view file_path);

}  // namespace tolvane::project::files
