/*
 * Lists a project's exportable documents by walking its folder tree, filtering entries by name and
 * file type, and reading each match to count its words. Markdown is first converted to the
 * editor's document tree and counted block by block, while other types are counted as raw text.
 * The list is sorted once the walk is over, because directory order is unspecified.
 */
#include "export_pdf/exportable_files.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "documents/markdown_to_tiptap.hpp"
#include "documents/tiptap_text.hpp"
#include "export/export_paths.hpp"
#include "infra/text_file.hpp"
#include "infra/utf8.hpp"
#include "project/word_count.hpp"

namespace tolvane::export_::pdf {
namespace {

namespace fs = std::filesystem;

// The extension without its dot, when it is one the export reads.
std::optional<std::string> document_type(const fs::path& path) {
    const std::string extension = path.extension().string();
    for (const std::string_view type : {"md", "txt", "fountain"}) {
        // The match is case-sensitive, so "a.MD" is not listed. The size test also guards substr,
        // which would throw on an empty extension.
        if (extension.size() == type.size() + 1 && extension.substr(1) == type) {
            return std::string(type);
        }
    }
    return std::nullopt;
}

// The words of a document node's text blocks, each counted on its own.
std::uint64_t block_words(const nlohmann::json& node) {
    // A node without a content array, such as a rule or an empty paragraph, counts 0.
    const auto content = node.find("content");
    if (content == node.end() || !content->is_array()) return 0;
    const bool text_block = std::ranges::any_of(
        *content, [](const nlohmann::json& child) { return child.value("type", "") == "text"; });
    // One text child makes the node a text block, counted as a whole: going child by child would
    // make two words of one that is split across text runs. Other nodes add up their children, so
    // the last word of one paragraph never fuses with the first of the next.
    if (text_block) {
        return static_cast<std::uint64_t>(
            project::files::count_words(project::tiptap::node_plain_text(node)));
    }
    std::uint64_t words = 0;
    for (const nlohmann::json& child : *content) words += block_words(child);
    return words;
}

// A markdown chapter's words as the editor counts the same chapter: those of its
// document's text, so that heading, list, quote and rule markers are not words.
std::uint64_t document_words(std::string_view text, std::string_view type) {
    if (type != "md") return static_cast<std::uint64_t>(project::files::count_words(text));
    const auto document = project::tiptap::markdown_to_tiptap(text, std::nullopt);
    // With exceptions off, JSON that does not parse gives a discarded value, which has no content
    // and so counts 0 words.
    return block_words(nlohmann::json::parse(document.json, nullptr, false));
}

// A file that cannot be read is still listed, with 0 words. The initialisers run in order, so the
// type is read for the count before it is moved into the last field.
PdfExportableFile exportable_file(const fs::path& project, const fs::path& file, std::string type) {
    const auto text = read_regular_text_file(file);
    return PdfExportableFile{
        .file_path = utf8::to_lossy(file.lexically_relative(project).generic_string()),
        .file_name = utf8::to_lossy(file.filename().native()),
        .word_count = text ? document_words(*text, type) : 0,
        .file_type = std::move(type),
    };
}

}  // namespace

Result<std::vector<PdfExportableFile>> get_pdf_export_manifest(std::string_view project_id) {
    const fs::path project = TRY(exported_project_folder(project_id));
    std::vector<PdfExportableFile> files;
    std::error_code error;
    // Folders that deny access are skipped by the option. Any other error while walking ends the
    // loop, and the files found so far are returned.
    fs::recursive_directory_iterator walk(project, fs::directory_options::skip_permission_denied,
                                          error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        const fs::directory_entry& entry = *walk;
        std::error_code entry_error;
        // The entry's own status, not that of a link's target: a link is then neither a folder nor
        // a regular file and falls out below.
        const fs::file_status own = entry.symlink_status(entry_error);
        if (entry.path().filename().native().starts_with('.')) {
            // Skipping the entry alone would not be enough, as the walk would still descend into
            // the hidden folder.
            if (fs::is_directory(own)) walk.disable_recursion_pending();
            continue;
        }
        if (entry_error || !fs::is_regular_file(own)) continue;
        if (auto type = document_type(entry.path())) {
            files.push_back(exportable_file(project, entry.path(), std::move(*type)));
        }
    }
    std::ranges::stable_sort(files, {}, &PdfExportableFile::file_path);
    return files;
}

}  // namespace tolvane::export_::pdf
