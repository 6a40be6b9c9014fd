// The PDF export's command table. The listing and the batch export run on the
// event loop and answer a failure with its kind's user sentence; the one-file
// screenplay export runs on the async pool and answers the display text.

#include "export/pdf/commands.hpp"

#include "command/routed.hpp"
#include "export/pdf/exportable_files.hpp"
#include "export/pdf/pdf_manifest.hpp"
#include "export/pdf/screenplay_pdf.hpp"

namespace tolvane::export_::pdf {
namespace {

using command::ErrorRoad;
using command::Mode;
using command::routed;

constexpr command::Command COMMANDS[] = {
    routed<&get_pdf_export_manifest>(148, "get_pdf_export_manifest", Mode::Sync, "", {"project_id"},
                                     ErrorRoad::UserSentence),
    routed<&build_pdf_manifest>(149, "export_pdf", Mode::Sync, "", {"input"},
                                ErrorRoad::UserSentence),
    routed<&screenplay_pdf::export_screenplay_pdf>(
        239, "export_screenplay_pdf", Mode::Async,
        " Exports one screenplay file of a project to a PDF file at `output_path`, through "
        "the same pipeline as the batch PDF export.",
        {"project_id", "file_path", "output_path"}, ErrorRoad::DisplayText),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::export_::pdf
