#pragma once
// The project store's interface commands (projects, the document tree and
// file contents, tree state, settings, writing statistics, metadata
// templates and fields, references, handles, chapters, the images folder),
// each declared once with its body and error road. Most answer their store's
// display text; the metadata, reference and handle commands answer the
// kind's user sentence.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::project {

std::span<const command::Command> command_table();

}  // namespace tolvane::project
