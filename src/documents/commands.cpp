/*
 * Declares the document commands as one constant table and hands it out as a span. Each entry ties
 * a function to a number, a command name, a mode, a description and its argument names;
 * get_tts_content also picks its own error road. The entries do no document work themselves: that
 * lies in the functions they point to.
 */
#include "documents/commands.hpp"

#include "command/routed.hpp"
#include "documents/document_with_sidecar.hpp"
#include "documents/gfm_markdown.hpp"
#include "documents/pdf/pdf_import.hpp"
#include "documents/speech_text.hpp"
#include "infra/runtime.hpp"
#include "project/document_order.hpp"

namespace tolvane::documents {
namespace {

using command::ErrorRoad;
using command::managed;
using command::Mode;
using command::routed;

// Fixes the output kind to HTML, leaving the one parameter that the table entry names as
// "content".
TextResult<std::string> format_markdown(std::string_view content) {
    return render_gfm(content, GfmOutput::Html);
}

// Being constexpr, the table needs no start-up code, but every entry must be a constant
// expression. The adjacent string pieces of a description are joined with nothing between them, so
// each piece carries its own space at the join.
constexpr command::Command COMMANDS[] = {
    // The editor's open of a document grows with it, so it runs on the blocking
    // pool, after the saves of the document the page sent before it.
    routed<&project::document_work<&project::tiptap::get_file_content_with_json>>(
        17, "get_file_content_with_json", Mode::InOrder,
        " Reads file content along with its JSON representation if available\n Returns both "
        "the human-readable file (markdown) and the Tiptap JSON.\n When the file has no JSON "
        "(a legacy file), `has_json` is false and `json_content` is null.",
        {"project_id", "file_path", managed("runtime")}),
    routed<&documents::import_pdf_to_markdown>(
        22, "import_pdf_to_markdown", Mode::InOrder,
        " Imports a PDF file, converts it to markdown, and saves it to the project\n "
        "`project_id` is the project's UUID, `source_path` the absolute path of the PDF file, "
        "`destination_name` the desired file name with or without the \".md\" extension; the "
        "result is the relative path of the created markdown file, for example \"Chapter "
        "1.md\".",
        {"project_id", "source_path", "destination_name", managed("runtime")}),
    routed<&documents::get_tts_content>(
        72, "get_tts_content", Mode::Sync,
        " Produces narration-ready text from a document's content: every @reference is "
        "replaced by its plain text (for example \"@potion\" becomes \"potion\"), the "
        "TTS:SKIP markers are removed together with the content between them, and the cleaned "
        "text is returned, ready for speech synthesis.",
        {"content"}, ErrorRoad::UserSentence),
    routed<&format_markdown>(
        151, "format_markdown", Mode::Async,
        " Formats markdown content as CommonMark with the GitHub Flavored Markdown "
        "extensions: it parses the markdown, normalises it and converts it to HTML for the "
        "TipTap editor; the result is that HTML.",
        {"content"}),
};

}  // namespace

// The span covers the whole array, so a new entry is included without a change here, and it stays
// valid for the life of the program.
std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::documents
