/*
 * Runs the PDF commands by name through the command table, with JSON arguments, and checks the
 * full answer of each. Every row gets a fresh fixture with one two-word document, so the listing
 * has something to count. The export rows expect a platform without a PDF renderer, and so show
 * which checks come before the renderer is asked for.
 */
#include "export_pdf/commands.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "command/command.hpp"
#include "support/command_call.hpp"
#include "support/data_dir_project.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::export_::pdf {
namespace {

namespace fs = std::filesystem;

// Which commands answer the kind's user sentence (with its cause) and which the display text.
struct ReplyCase {
    std::string name;
    std::string command;
    // JSON text in which OUT stands for the output path, known only once the fixture has its
    // folder.
    std::string arguments;
    bool ok;
    std::string reply;
    // What the export lacked, as the answer names it; none: no record.
    std::optional<std::string> record = std::nullopt;
};

void PrintTo(const ReplyCase& row, std::ostream* out) {
    *out << row.name;
}

class PdfCommands : public ::testing::TestWithParam<ReplyCase> {
protected:
    testing::DataDirProject m_data;
};

TEST_P(PdfCommands, AnswerAsDeclared) {
    // The two words are what the listing row reports as wordCount 2.
    testing::write_file(m_data.project() / "a.md", "two words");
    std::string arguments = GetParam().arguments;
    const std::string output = (m_data.data() / "out.pdf").string();
    for (std::size_t at; (at = arguments.find("OUT")) != std::string::npos;) {
        arguments.replace(at, 3, output);
    }
    const auto reply = testing::call_command(
        testing::command_named(command_table(), GetParam().command), arguments);
    // A command must answer once, neither staying silent nor replying twice.
    EXPECT_EQ(reply.count, 1);
    EXPECT_EQ(reply.ok, GetParam().ok);
    EXPECT_EQ(reply.text, GetParam().reply);
    // Compared in every row, so an answer that carries a record where none is declared fails as
    // well.
    EXPECT_EQ(reply.record, GetParam().record);
    if (GetParam().record) {
        // The kind is checked only beside a record; other refusals are pinned by their text alone.
        EXPECT_EQ(reply.kind, ErrorKind::Unavailable);
    }
}

// The record names the lacking part in a form a program can read, next to the sentence meant for
// people.
constexpr const char* NO_RENDERER = R"({"what":"pdf_renderer"})";

// An empty file list and an unknown project are refused before the renderer matters. A screenplay
// file that does not exist is not: it gets the same answer as an existing one, so its absence goes
// unreported here. The listing of an unknown project answers with the general user sentence and
// its cause, while the exports give the display text "Not found: Project not found: nope". The
// title may be null or left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, PdfCommands,
    ::testing::Values(
        ReplyCase{"TheListing", "get_pdf_export_manifest", R"({"projectId":"p1"})", true,
                  R"([{"filePath":"a.md","fileName":"a.md","wordCount":2,"fileType":"md"}])"},
        ReplyCase{"TheListingOfAMissingProject", "get_pdf_export_manifest",
                  R"({"projectId":"nope"})", false,
                  "The requested item could not be found. This project no longer exists."},
        ReplyCase{"TheBatchExport", "export_pdf",
                  R"({"input":{"projectId":"p1","filePaths":["a.md"],"outputPath":"OUT"}})", false,
                  "Internal error: PDF export is only supported on macOS and iOS", NO_RENDERER},
        ReplyCase{"TheBatchExportOfNothing", "export_pdf",
                  R"({"input":{"projectId":"p1","filePaths":[],"outputPath":"OUT","title":null}})",
                  false, "Invalid input: No files selected for export"},
        ReplyCase{"TheBatchExportOfAMissingProject", "export_pdf",
                  R"({"input":{"projectId":"nope","filePaths":["a.md"],"outputPath":"OUT"}})",
                  false, "Not found: Project not found: nope"},
        ReplyCase{"AScreenplayOfProse", "export_screenplay_pdf",
                  R"({"projectId":"p1","filePath":"a.md","outputPath":"OUT"})", false,
                  "Internal error: PDF export is only supported on macOS and iOS", NO_RENDERER},
        ReplyCase{"AScreenplayThatDoesNotExist", "export_screenplay_pdf",
                  R"({"projectId":"p1","filePath":"gone.fountain","outputPath":"OUT"})", false,
                  "Internal error: PDF export is only supported on macOS and iOS", NO_RENDERER},
        ReplyCase{"AScreenplayOfAMissingProject", "export_screenplay_pdf",
                  R"({"projectId":"nope","filePath":"a.fountain","outputPath":"OUT"})", false,
                  "Not found: Project not found: nope"}),
    [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace tolvane::export_::pdf
