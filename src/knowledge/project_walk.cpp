/*
 * Finds a project's documents in one recursive walk that reports errors through error codes,
 * filters each entry by name, type and extension, and sorts what is left. The same test for hidden
 * names serves the walk, entry by entry, and is_visible_path, component by component.
 */
#include "knowledge/project_walk.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>

#include "infra/utf8.hpp"

namespace tolvane::knowledge {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 3> INDEXED_EXTENSIONS = {"fountain", "txt", "md"};

bool is_hidden(const fs::path& name) {
    return utf8::to_lossy(name.native()).starts_with('.');
}

// The part of the name after its last ".", when it is valid UTF-8.
bool has_indexed_extension(const fs::path& file) {
    // Only the last dot counts: "draft.v2.md" gives "md", while "README" and "notes.MD" are not
    // indexed.
    const std::string name = file.filename().native();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string_view extension = std::string_view(name).substr(dot + 1);
    return utf8::is_valid(extension) &&
           std::ranges::find(INDEXED_EXTENSIONS, extension) != INDEXED_EXTENSIONS.end();
}

std::string walk_failure(const std::error_code& error, const fs::path& where) {
    return "failed to walk " + utf8::to_lossy(where.native()) + ": " + error.message();
}

}  // namespace

// The components "." and ".." begin with a dot too, so a path such as "../a.md" is not visible.
bool is_visible_path(const fs::path& relative) {
    return std::ranges::none_of(relative, [](const fs::path& part) { return is_hidden(part); });
}

TextResult<std::vector<IndexableFile>> collect_indexable_files(const fs::path& project_folder) {
    std::vector<IndexableFile> files;
    std::error_code error;
    fs::recursive_directory_iterator walk(project_folder, error);
    if (error) return std::unexpected(walk_failure(error, project_folder));
    for (; walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        if (error) break;
        const fs::directory_entry& entry = *walk;
        if (is_hidden(entry.path().filename())) {
            // Skipping the entry alone would still let the walk descend into a hidden folder; its
            // recursion has to be switched off before the next increment.
            if (entry.is_directory(error) && !entry.is_symlink(error))
                walk.disable_recursion_pending();
            continue;
        }
        // A link's own type, not its target's: links are never indexed.
        const fs::file_status own = entry.symlink_status(error);
        if (error) return std::unexpected(walk_failure(error, entry.path()));
        if (own.type() != fs::file_type::regular || !has_indexed_extension(entry.path())) continue;
        fs::path relative = entry.path().lexically_relative(project_folder);
        if (relative.empty()) relative = entry.path();
        files.push_back({utf8::to_lossy(relative.generic_string()), entry.path()});
    }
    // A failed increment turns the iterator into the end iterator, so the loop can finish without
    // reaching its break. This check tells a failed walk from a complete one.
    if (error) return std::unexpected(walk_failure(error, project_folder));
    // Directory order is unspecified, so sorting gives each run the same order.
    std::ranges::stable_sort(files, {}, &IndexableFile::rel_path);
    return files;
}

}  // namespace tolvane::knowledge
