#pragma once
// The document model's interface commands: the speech text of a document
// (get_tts_content) and the PDF import (import_pdf_to_markdown).

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::documents {

std::span<const command::Command> command_table();

}  // namespace tolvane::documents
