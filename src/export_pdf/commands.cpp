// The PDF export's command table. The listing runs on the event loop and answers a
// failure with its kind's user sentence and its cause (export/failure_answer.hpp).
// Both exports answer the display text, so the interface can tell the writer that
// this platform has no PDF renderer rather than offer a retry that cannot work; the
// batch export runs on the event loop, the one-file screenplay export on a thread of
// its own (it waits for the blocking pool).

#include "export_pdf/commands.hpp"

#include "command/routed.hpp"
#include "export/failure_answer.hpp"
#include "export_pdf/exportable_files.hpp"
#include "export_pdf/pdf_manifest.hpp"
#include "export_pdf/screenplay_pdf.hpp"

namespace tolvane::export_::pdf {
namespace {

using command::ErrorRoad;
using command::Mode;
using command::routed;

// Named as its command; the listing itself shares the name one namespace up.
namespace bodies {

KindedResult<std::vector<PdfExportableFile>> get_pdf_export_manifest(std::string_view project_id) {
    return answered(pdf::get_pdf_export_manifest(project_id));
}

}  // namespace bodies

constexpr command::Command COMMANDS[] = {
    routed<&bodies::get_pdf_export_manifest>(148, "get_pdf_export_manifest", Mode::Sync, "",
                                             {"project_id"}),
    routed<&build_pdf_manifest>(149, "export_pdf", Mode::Sync, "", {"input"},
                                ErrorRoad::DisplayText),
    routed<&screenplay_pdf::export_screenplay_pdf>(
        239, "export_screenplay_pdf", Mode::Waiting,
        " Exports one screenplay file of a project to a PDF file at `output_path`, through "
        "the same pipeline as the batch PDF export.",
        {"project_id", "file_path", "output_path"}, ErrorRoad::DisplayText),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::export_::pdf
