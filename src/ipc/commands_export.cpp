// Signatures of the export commands.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "export/records.hpp"
#include "ipc/command_catalogue.hpp"
#include "ipc/command_describe.hpp"

namespace tolvane::ipc {
namespace {

constexpr Argument get_export_audio_manifest_args[] = {{"project_id"}};
constexpr Argument export_audio_args[] = {{"input"}};
constexpr Argument update_chapter_name_args[] = {{"project_id"}, {"file_path"}, {"chapter_name"}};
constexpr Argument reorder_chapters_args[] = {{"project_id"}, {"file_paths"}};
constexpr Argument export_storyboard_video_args[] = {{"input"}};
constexpr Argument get_pdf_export_manifest_args[] = {{"project_id"}};
constexpr Argument export_pdf_args[] = {{"input"}};
constexpr Argument export_files_args[] = {{"input"}};
constexpr Argument export_screenplay_pdf_args[] = {{"project_id"}, {"file_path"}, {"output_path"}};

constexpr CommandLine LINES[] = {
    {143, "get_export_audio_manifest", Mode::Sync, "export",
     " Get the export audio manifest for a project (list of files with their audio tracks)",
     std::span<const Argument>(get_export_audio_manifest_args),
     &describe<Fallible<std::vector<tolvane::export_::ExportableFile>>, std::string>},
    {144, "export_audio", Mode::Async, "export",
     " Merges the audio tracks of the selected files into a single output file.",
     std::span<const Argument>(export_audio_args),
     &describe<Fallible<tolvane::export_::ExportAudioResult>, tolvane::export_::ExportAudioInput>},
    {145, "update_chapter_name", Mode::Sync, "project store", " Update the chapter name for a file",
     std::span<const Argument>(update_chapter_name_args),
     &describe<Fallible<Unit>, std::string, std::string, std::string>},
    {146, "reorder_chapters", Mode::Sync, "project store",
     " Reorder chapters for export. Accepts file_paths in the desired order.",
     std::span<const Argument>(reorder_chapters_args),
     &describe<Fallible<Unit>, std::string, std::vector<std::string>>},
    {147, "export_storyboard_video", Mode::Async, "export", "",
     std::span<const Argument>(export_storyboard_video_args),
     &describe<Fallible<tolvane::export_::ExportStoryboardVideoResult>,
               tolvane::export_::ExportStoryboardVideoInput>},
    {148, "get_pdf_export_manifest", Mode::Sync, "export", "",
     std::span<const Argument>(get_pdf_export_manifest_args),
     &describe<Fallible<std::vector<tolvane::export_::PdfExportableFile>>, std::string>},
    {149, "export_pdf", Mode::Sync, "export", "", std::span<const Argument>(export_pdf_args),
     &describe<Fallible<tolvane::export_::ExportPdfResult>, tolvane::export_::ExportPdfInput>},
    {150, "export_files", Mode::Sync, "export", "", std::span<const Argument>(export_files_args),
     &describe<Fallible<tolvane::export_::ExportFilesResult>, tolvane::export_::ExportFilesInput>},
    {239, "export_screenplay_pdf", Mode::Async, "export",
     " Exports one screenplay file of a project to a PDF file at `output_path`, through the same "
     "pipeline as the batch PDF export.",
     std::span<const Argument>(export_screenplay_pdf_args),
     &describe<Fallible<Unit>, std::string, std::string, std::string>},
};

}  // namespace

std::span<const CommandLine> export_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
