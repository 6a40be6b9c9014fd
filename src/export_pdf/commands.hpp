#pragma once
// The PDF export's command table: the PDF manifest, the export of chosen
// documents and the export of one screenplay.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::export_::pdf {

std::span<const command::Command> command_table();

}  // namespace tolvane::export_::pdf
