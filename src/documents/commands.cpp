#include "documents/commands.hpp"

#include "command/routed.hpp"
#include "documents/pdf/pdf_import.hpp"
#include "documents/speech_text.hpp"

namespace tolvane::documents {
namespace {

using command::ErrorRoad;
using command::Mode;
using command::routed;

constexpr command::Command COMMANDS[] = {
    routed<&documents::import_pdf_to_markdown>(
        22, "import_pdf_to_markdown", Mode::Sync,
        " Imports a PDF file, converts it to markdown, and saves it to the project\n "
        "`project_id` is the project's UUID, `source_path` the absolute path of the PDF file, "
        "`destination_name` the desired file name with or without the \".md\" extension; the "
        "result is the relative path of the created markdown file, for example \"Chapter "
        "1.md\".",
        {"project_id", "source_path", "destination_name"}),
    routed<&documents::get_tts_content>(
        72, "get_tts_content", Mode::Sync,
        " Produces narration-ready text from a document's content: every @reference is "
        "replaced by its plain text (for example \"@potion\" becomes \"potion\"), the "
        "TTS:SKIP markers are removed together with the content between them, and the cleaned "
        "text is returned, ready for speech synthesis.",
        {"content"}, ErrorRoad::UserSentence),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::documents
