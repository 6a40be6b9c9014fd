#pragma once
// Depth-first walk of a folder in the order the operating system lists it: a
// folder's entry comes before its contents, and its contents before its next
// sibling. Symbolic links are never followed into; the root itself is not
// visited (a root that is a link to a folder is listed through the link).
// Entries are looked at relative to their open folder, which keeps a walk of
// thousands of documents well inside one frame.

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::project::files {

enum class Descend { Yes, No };
// An entry's own type: a link is a Link whatever it points to.
enum class EntryType { Folder, Link, Regular, Other };
enum class OnWalkError { Fail, Skip };

// One entry as the walk meets it; valid only during the visitor's call.
class WalkEntry {
public:
    WalkEntry(int folder_fd, std::string_view name, const std::string& relative, std::size_t depth,
              EntryType type, const std::filesystem::path& root)
        : m_folder_fd(folder_fd),
          m_name(name),
          m_relative(relative),
          m_depth(depth),
          m_type(type),
          m_root(root) {}

    // The file name's bytes, and the path below the root with "/" between names.
    std::string_view name() const { return m_name; }
    const std::string& relative() const { return m_relative; }
    // 0 for the root's own entries.
    std::size_t depth() const { return m_depth; }
    std::filesystem::path path() const { return m_root / m_relative; }

    EntryType type() const { return m_type; }

    // Metadata following a link. Errors: the OS error (a broken link is NotFound).
    std::expected<struct stat, IoError> stat_following() const;
    // The entry's own metadata, a link's rather than its target's. Errors: the OS error.
    std::expected<struct stat, IoError> stat_own() const;

private:
    int m_folder_fd;
    std::string_view m_name;
    const std::string& m_relative;
    std::size_t m_depth;
    EntryType m_type;
    const std::filesystem::path& m_root;
};

// Returning an error stops the walk with that error; Descend::No keeps the
// walk out of a folder.
using WalkVisitor = std::function<Result<Descend>(const WalkEntry& entry)>;

// A folder that cannot be opened or listed (the root included) fails the walk
// with WalkDirError "IO error for operation on {folder}: {io error}" under
// OnWalkError::Fail, and is passed over silently under OnWalkError::Skip.
Result<void> walk_directory(const std::filesystem::path& root, OnWalkError on_error,
                            const WalkVisitor& visit);

}  // namespace tolvane::project::files
