/*
 * Reads, replaces and removes one text file per conversation. All three operations get their path
 * from summary_path and do nothing when it gives none, so the id checks live in a single place.
 */
#include "chat/summaries.hpp"

#include <filesystem>
#include <system_error>

#include "infra/atomic_write.hpp"
#include "infra/paths.hpp"
#include "infra/text_file.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::chat::summaries {
namespace {

// The explicit length 3 makes the NUL part of the searched set; without it the literal would end
// there. "a..b" passes, "a/b" does not.
bool is_plain_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::filesystem::path summaries_dir(std::string_view project_id) {
    return paths::project_studio_dir(project_id) / "chat_summaries";
}

// The summary file's path, or none when either id could lead elsewhere.
std::optional<std::filesystem::path> summary_path(std::string_view project_id,
                                                  std::string_view conversation_id) {
    // Both ids are checked before they are joined into a path.
    if (!paths::is_valid_project_id(project_id) || !is_plain_name(conversation_id)) {
        return std::nullopt;
    }
    return summaries_dir(project_id) / (std::string(conversation_id) + ".txt");
}

}  // namespace

std::optional<std::string> read_summary(std::string_view project_id,
                                        std::string_view conversation_id) {
    const auto path = summary_path(project_id, conversation_id);
    if (!path) return std::nullopt;
    auto text = read_text_file(*path);
    // Trimming serves only this test; the text returned keeps its white space.
    if (!text || trim_unicode_space(*text).empty()) return std::nullopt;
    return std::move(*text);
}

void write_summary(std::string_view project_id, std::string_view conversation_id,
                   std::string_view summary) {
    const auto path = summary_path(project_id, conversation_id);
    if (!path) return;
    std::error_code ignored;
    // A failure here isn't checked: if the folder is still missing, the write below fails and is
    // dropped as well.
    std::filesystem::create_directories(path->parent_path(), ignored);
    // Through the atomic writer, so a reader never meets a half-written summary.
    (void)write_file_atomically(*path, summary);
}

// The directory test uses symlink_status, which doesn't follow links, so a link to a folder is not
// taken for a folder and remove() deletes the link itself, not its target.
void delete_summary(std::string_view project_id, std::string_view conversation_id) {
    const auto path = summary_path(project_id, conversation_id);
    if (!path) return;
    std::error_code ignored;
    // remove() would also take an empty folder of that name.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(*path, ignored))) return;
    std::filesystem::remove(*path, ignored);
}

}  // namespace tolvane::chat::summaries
