#pragma once
// The documents of a project that indexing reads: every regular file below
// the project folder whose extension is exactly "md", "txt" or "fountain"
// (case-sensitive). Nothing whose name begins with "." is read or descended
// into, so `.studio` and other hidden folders stay out; symbolic links below
// the folder are neither followed nor indexed (a project folder that is
// itself a link is followed). Sorted by `rel_path`, byte by byte.
//
// Errors: the walk's first failure (an unreadable folder, a project folder
// that does not exist) as text; nothing is listed then.
// Threads: blocks; any.

#include <filesystem>
#include <string>
#include <vector>

#include "infra/result.hpp"

namespace tolvane::knowledge {

struct IndexableFile {
    // Relative to the project folder, "/"-separated, invalid UTF-8 replaced.
    std::string rel_path;
    std::filesystem::path abs_path;

    friend bool operator==(const IndexableFile&, const IndexableFile&) = default;
};

TextResult<std::vector<IndexableFile>> collect_indexable_files(
    const std::filesystem::path& project_folder);

// Whether a project-relative path names nothing hidden: no component begins
// with ".".
bool is_visible_path(const std::filesystem::path& relative);

}  // namespace tolvane::knowledge
