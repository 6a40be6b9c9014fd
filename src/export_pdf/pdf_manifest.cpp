/*
 * Builds the JSON manifest for chosen prose files and steers the export command. Each file passes
 * from the guarded read through line-break normalisation and block cutting to a chapter object.
 * The command checks the project and the selection first, and hands a selection of screenplays
 * alone to the other manifest builder.
 */
#include "export_pdf/pdf_manifest.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "export/export_paths.hpp"
#include "export_pdf/chapter_blocks.hpp"
#include "export_pdf/chosen_file.hpp"
#include "export_pdf/line_breaks.hpp"
#include "export_pdf/screenplay_manifest.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::export_::pdf {
namespace {

namespace fs = std::filesystem;
using Value = nlohmann::json;

Value block_value(const ChapterBlock& block) {
    if (block.kind == ChapterBlock::Kind::Image) return {{"path", block.value}, {"type", "image"}};
    return {{"content", block.value}, {"type", "text"}};
}

Value chapter_value(const fs::path& project, const ChosenFile& file, std::string_view relative) {
    // The joined path always has a folder: the project's at least.
    Value blocks = Value::array();
    // Normalising must come before cutting, since it works on whole lines. The normalised text is
    // a temporary, which is fine because the blocks own their strings. Relative image paths start
    // from the file's own folder.
    for (const ChapterBlock& block :
         chapter_blocks(normalize_line_breaks(file.text), file.path.parent_path(), project)) {
        blocks.push_back(block_value(block));
    }
    // "part1/one.md" gives the chapter name "one".
    return {{"blocks", std::move(blocks)}, {"fileName", fs::path(relative).stem().string()}};
}

// True for an empty list as well, so the caller rejects an empty selection first. A single other
// path sends the whole selection, screenplays included, down the prose road.
bool all_screenplays(const std::vector<std::string>& paths) {
    return std::ranges::all_of(paths,
                               [](const std::string& path) { return path.ends_with(".fountain"); });
}

}  // namespace

Result<std::string> pdf_manifest_text(const fs::path& project, const ExportPdfInput& input) {
    Value chapters = Value::array();
    // Chapters follow the order of the selection, and a path chosen twice gives two chapters. The
    // first read failure ends the whole manifest.
    for (const std::string& relative : input.file_paths) {
        const auto file = TRY(read_chosen_file(project, relative));
        if (file) chapters.push_back(chapter_value(project, *file, relative));
    }
    // nlohmann's object keeps its keys sorted, which is the byte order wanted.
    const Value manifest = {{"chapters", std::move(chapters)}, {"title", input.title.value_or("")}};
    return json::write_compact(manifest);
}

Result<ExportPdfResult> build_pdf_manifest(const ExportPdfInput& input) {
    const fs::path project = TRY(exported_project_folder(input.project_id));
    if (input.file_paths.empty()) {
        return std::unexpected(AppError::invalid_input("No files selected for export"));
    }
    if (all_screenplays(input.file_paths)) return build_screenplay_manifest(project, input);
    // Run for its errors alone: an unreadable file is reported before any output folder is
    // created.
    TRY(pdf_manifest_text(project, input));
    return end_without_renderer(input.output_path);
}

}  // namespace tolvane::export_::pdf
