// The catalogue lines of the export commands whose subsystem is not built yet.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "export/records.hpp"
#include "ipc/unbuilt_commands.hpp"

namespace tolvane::ipc {
namespace {

using command::Mode;
using command::Unit;

constexpr command::Command LINES[] = {
    unbuilt<Fallible<std::vector<tolvane::export_::ExportableFile>>, std::string>(
        143, "get_export_audio_manifest", Mode::Sync, "export",
        " Get the export audio manifest for a project (list of files with their audio tracks)",
        {"project_id"}),
    unbuilt<Fallible<tolvane::export_::ExportAudioResult>, tolvane::export_::ExportAudioInput>(
        144, "export_audio", Mode::Async, "export",
        " Merges the audio tracks of the selected files into a single output file.", {"input"}),
    unbuilt<Fallible<std::vector<tolvane::export_::PdfExportableFile>>, std::string>(
        148, "get_pdf_export_manifest", Mode::Sync, "export", "", {"project_id"}),
    unbuilt<Fallible<tolvane::export_::ExportPdfResult>, tolvane::export_::ExportPdfInput>(
        149, "export_pdf", Mode::Sync, "export", "", {"input"}),
    unbuilt<Fallible<tolvane::export_::ExportFilesResult>, tolvane::export_::ExportFilesInput>(
        150, "export_files", Mode::Sync, "export", "", {"input"}),
    unbuilt<Fallible<Unit>, std::string, std::string, std::string>(
        239, "export_screenplay_pdf", Mode::Async, "export",
        " Exports one screenplay file of a project to a PDF file at `output_path`, through "
        "the same pipeline as the batch PDF export.",
        {"project_id", "file_path", "output_path"}),
};

}  // namespace

std::span<const command::Command> export_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
