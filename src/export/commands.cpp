// The export module's command table. The zip export runs on the event loop
// and answers a failure with its kind's user sentence and its cause
// (failure_answer.hpp).

#include "export/commands.hpp"

#include "command/routed.hpp"
#include "export/export_files.hpp"
#include "export/failure_answer.hpp"

namespace tolvane::export_ {
namespace {

using command::Mode;
using command::routed;

// Named as its command; the export itself shares the name one namespace up.
namespace bodies {

KindedResult<ExportFilesResult> export_files(const ExportFilesInput& input) {
    return answered(export_::export_files(input));
}

}  // namespace bodies

constexpr command::Command COMMANDS[] = {
    routed<&bodies::export_files>(150, "export_files", Mode::Sync, "", {"input"}),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::export_
