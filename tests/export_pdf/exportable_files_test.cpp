/*
 * Fills a temporary project with files and checks which of them get_pdf_export_manifest offers for
 * export, in what order and with which word counts. The tests write to the project folder first
 * and then ask by project id, so what they compare is a fresh listing of that folder. Entries that
 * cannot be exported are left out without an error, while an unknown project id is an error and
 * not an empty list.
 */
#include "export_pdf/exportable_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/data_dir_project.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::export_::pdf {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

class ExportableFiles : public ::testing::Test {
protected:
    fs::path project() const { return m_data.project(); }
    testing::DataDirProject m_data;
};

// The expected order is that of the path's bytes: "A.txt" comes before "a.md" because capitals
// sort first, and "notes.md" before "notes/c.fountain" because '.' is one less than '/'.
TEST_F(ExportableFiles, ListsVisibleDocumentsByPath) {
    // Tabs and line feeds part words as spaces do, so this text counts 4.
    write_file(project() / "b.md", "one two\tthree\nfour");
    write_file(project() / "A.txt", "one");
    write_file(project() / "a.md", "");
    write_file(project() / "notes.md", "n");
    // The lone hyphen counts as a word in a screenplay: INT., ROOM, - and DAY make 4.
    write_file(project() / "notes" / "c.fountain", "INT. ROOM - DAY");
    write_file(project() / ".hidden.md", "hidden");
    write_file(project() / ".drafts" / "old.md", "hidden folder");
    write_file(project() / ".studio" / "x.md", "store");
    write_file(project() / "image.png", "png");
    // The ending is matched by case, so this name is not listed. On a volume that ignores case the
    // write lands in notes.md instead, whose count is still 1.
    write_file(project() / "Notes.MD", "upper");
    // The last byte is not valid UTF-8. Such a file stays in the list with a count of 0 and does
    // not fail the listing.
    write_file(project() / "bad.txt", std::string("caf\xe9", 4));
    // Links are left out even when their target is a listed document. The broken and the circular
    // ones below must not turn the whole listing into an error, whether their names are hidden or
    // not.
    fs::create_symlink(project() / "b.md", project() / "link.md");
    fs::create_symlink("gone.md", project() / "dangling.md");
    fs::create_symlink("loop.md", project() / "loop.md");
    fs::create_symlink("gone", project() / ".hidden-dangling");
    fs::create_symlink(".hidden-loop", project() / ".hidden-loop");

    const auto files = get_pdf_export_manifest(m_data.id());
    ASSERT_TRUE(files) << files.error().display();
    const std::vector<PdfExportableFile> expected = {
        {"A.txt", "A.txt", 1, "txt"},      {"a.md", "a.md", 0, "md"},
        {"b.md", "b.md", 4, "md"},         {"bad.txt", "bad.txt", 0, "txt"},
        {"notes.md", "notes.md", 1, "md"}, {"notes/c.fountain", "c.fountain", 4, "fountain"},
    };
    // This has to stop the test on a mismatch, because the loop below indexes the listing by the
    // positions of the expected rows.
    ASSERT_EQ(files->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*files)[i].file_path, expected[i].file_path);
        EXPECT_EQ((*files)[i].file_name, expected[i].file_name);
        EXPECT_EQ((*files)[i].word_count, expected[i].word_count) << expected[i].file_path;
        EXPECT_EQ((*files)[i].file_type, expected[i].file_type);
    }
}

// A markdown chapter's words as the editor counts them for the same chapter: its
// markers are layout, not words. A text file has none to strip.
TEST_F(ExportableFiles, CountsAMarkdownChaptersWordsWithoutItsMarkers) {
    struct Case {
        const char* name;
        const char* text;
        std::uint64_t words;
    };
    // The task row loses both its dash and its checkbox and keeps 3 words. The same "## Act one"
    // counts 2 in a .md file and 3 in a .txt file, where the hashes are a word.
    const Case cases[] = {
        {"heading.md", "## Act one", 2},           {"bullets.md", "- milk\n- bread", 2},
        {"numbers.md", "1. first\n2. second", 2},  {"quote.md", "> a quote", 2},
        {"marks.md", "**bold** and _slanted_", 3}, {"rule.md", "one\n\n---\n\ntwo", 2},
        {"task.md", "- [ ] call the printer", 3},  {"plain.txt", "## Act one", 3},
    };
    for (const Case& c : cases) write_file(project() / c.name, c.text);
    const auto files = get_pdf_export_manifest(m_data.id());
    ASSERT_TRUE(files) << files.error().display();
    for (const Case& c : cases) {
        // Looked up by path because the listing is sorted and the table is not: bullets.md comes
        // before heading.md there.
        const auto file =
            std::ranges::find(*files, std::string(c.name), &PdfExportableFile::file_path);
        ASSERT_NE(file, files->end()) << c.name;
        EXPECT_EQ(file->word_count, c.words) << c.name;
    }
}

TEST_F(ExportableFiles, AMissingProjectIsNotFound) {
    const auto files = get_pdf_export_manifest("nope");
    ASSERT_FALSE(files);
    EXPECT_EQ(files.error().display(), "Not found: Project not found: nope");
}

}  // namespace
}  // namespace tolvane::export_::pdf
