#pragma once
// The document model's interface commands: a document with its current
// sidecar (get_file_content_with_json), the speech text of a document
// (get_tts_content), the PDF import (import_pdf_to_markdown) and markdown
// rendered to HTML for the editor (format_markdown).

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::documents {

std::span<const command::Command> command_table();

}  // namespace tolvane::documents
