/*
 * Checks how chosen prose files become the JSON text of a PDF manifest, and how an export request
 * fails. The tests call pdf_manifest_text for the text itself and build_pdf_manifest for the whole
 * request with its errors. Both work on the fixture's temporary project, so files are written
 * there first and then named by project-relative paths. A chosen file that is missing or lies
 * outside the project is skipped, whereas one that exists but cannot be read as text ends the
 * export.
 */
#include "export_pdf/pdf_manifest.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/data_dir_project.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::export_::pdf {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

// The error expected once the chosen files have been read and the output folder has been made.
constexpr std::string_view PLATFORM_REFUSAL =
    "Internal error: PDF export is only supported on macOS and iOS";

class PdfManifest : public ::testing::Test {
protected:
    fs::path project() const { return m_data.project(); }
    // Nothing in the fixture makes the "out" folder, so its presence after a run shows that the
    // run got as far as making it.
    fs::path output() const { return m_data.data() / "out" / "book.pdf"; }
    ExportPdfInput input(std::vector<std::string> paths,
                         std::optional<std::string> title = std::nullopt) const {
        return {m_data.id(), std::move(paths), output().string(), std::move(title)};
    }
    std::string manifest(std::vector<std::string> paths,
                         std::optional<std::string> title = std::nullopt) const {
        auto text = pdf_manifest_text(project(), input(std::move(paths), std::move(title)));
        // A fatal assertion cannot be used in a function that returns a value. On an error the
        // empty string goes back, which then fails the caller's comparison too.
        EXPECT_TRUE(text) << text.error().display();
        return text.value_or("");
    }

    testing::DataDirProject m_data;
};

TEST_F(PdfManifest, ChaptersOfTextAndImagesInTheChosenOrder) {
    // The heading keeps its single feed, the feed between the two prose lines is doubled, and the
    // image line becomes a block of its own. The feed before the image is dropped from the text
    // block.
    write_file(project() / "notes" / "ch1.md", "# One\nFirst line\nSecond line\n![p](pic.png)\n");
    write_file(project() / "notes" / "pic.png", "png");
    write_file(project() / "intro.txt", "Intro");
    // The link in the chapter is relative to the chapter's own folder, so pic.png is found under
    // notes and appears as a full path.
    const std::string picture = (project() / "notes" / "pic.png").string();
    // The chapters follow the order of the selection, and gone.md leaves no gap. The text is
    // compared whole, so the JSON keys must stay in alphabetical order.
    EXPECT_EQ(manifest({"intro.txt", "gone.md", "notes/ch1.md"}, "Book"),
              R"({"chapters":[{"blocks":[{"content":"Intro","type":"text"}],"fileName":"intro"},)"
              R"({"blocks":[{"content":"# One\nFirst line\n\nSecond line","type":"text"},)"
              R"({"path":")" +
                  picture + R"(","type":"image"}],"fileName":"ch1"}],"title":"Book"})");
}

// An empty file still makes a chapter with one empty text block, and a title that was not given
// becomes "". Only the last ending is cut from a name, so ".notes.md" gives ".notes".
TEST_F(PdfManifest, AnEmptyDocumentAndNoTitle) {
    write_file(project() / "empty.md", "");
    write_file(project() / ".notes.md", "dot");
    EXPECT_EQ(manifest({"empty.md", ".notes.md"}),
              R"({"chapters":[{"blocks":[{"content":"","type":"text"}],"fileName":"empty"},)"
              R"({"blocks":[{"content":"dot","type":"text"}],"fileName":".notes"}],"title":""})");
}

// Paths the path guard refuses are skipped like missing files: only the link
// that stays inside the project gives a chapter.
TEST_F(PdfManifest, NothingOutsideTheProjectIsRead) {
    write_file(project() / "inside.md", "Inside");
    write_file(m_data.outside() / "secret.md", "Secret");
    fs::create_symlink(project() / "inside.md", project() / "alias.md");
    fs::create_symlink(m_data.outside() / "secret.md", project() / "leak.md");
    // A linked folder makes "door/secret.md" look like a path inside the project, so the check has
    // to follow links in every part of a path and not just the last.
    fs::create_directory_symlink(m_data.outside(), project() / "door");
    // The chapter takes its name from the link that was chosen, "alias", and not from the file it
    // points to.
    EXPECT_EQ(manifest({"../outside/secret.md", (m_data.outside() / "secret.md").string(),
                        "leak.md", "door/secret.md", "alias.md"}),
              R"({"chapters":[{"blocks":[{"content":"Inside","type":"text"}],)"
              R"("fileName":"alias"}],"title":""})");
}

struct FailureCase {
    std::string name;
    std::function<void(const fs::path& project)> arrange;
    std::string project_id;  // empty: the fixture's project
    std::vector<std::string> paths;
    std::string display;
    // True only for the rows that fail after the files have been read; an earlier failure must
    // leave no folder behind.
    bool output_folder_made = false;
};

void PrintTo(const FailureCase& row, std::ostream* out) {
    *out << row.name;
}

// Adds only the parameter interface, because PdfManifest already derives from ::testing::Test and
// TestWithParam would bring in that base a second time.
class PdfExportEnds : public PdfManifest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PdfExportEnds, WithTheRightError) {
    GetParam().arrange(project());
    ExportPdfInput request = input(GetParam().paths);
    if (!GetParam().project_id.empty()) request.project_id = GetParam().project_id;
    const auto result = build_pdf_manifest(request);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().display(), GetParam().display);
    // Pins the order of the steps as well as the error: the selection is checked and read before
    // anything is made on disk.
    EXPECT_EQ(fs::is_directory(output().parent_path()), GetParam().output_folder_made);
    EXPECT_FALSE(fs::exists(output()));
}

void nothing(const fs::path&) {}

// The first row breaks two rules at once, an unknown project and no files, and shows that the
// project is checked first. A chosen folder is an error although a missing file is not. When no
// chosen file can be used, the run still goes on as far as the output folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, PdfExportEnds,
    ::testing::Values(
        FailureCase{"AMissingProjectBeforeAnEmptySelection",
                    nothing,
                    "nope",
                    {},
                    "Not found: Project not found: nope"},
        FailureCase{
            "AnEmptySelection", nothing, "", {}, "Invalid input: No files selected for export"},
        FailureCase{"AFileThatIsNotUtf8",
                    [](const fs::path& project) {
                        write_file(project / "bad.md", std::string("caf\xe9", 4));
                    },
                    "",
                    {"bad.md"},
                    "I/O error: Failed to read bad.md: stream did not contain valid UTF-8"},
        FailureCase{"AFolder",
                    [](const fs::path& project) { fs::create_directories(project / "notes"); },
                    "",
                    {"notes"},
                    "I/O error: Failed to read notes: Is a directory (os error 21)"},
        FailureCase{"AScreenplayThatIsNotUtf8",
                    [](const fs::path& project) {
                        write_file(project / "bad.fountain", std::string("caf\xe9", 4));
                    },
                    "",
                    {"bad.fountain"},
                    "I/O error: Failed to read bad.fountain: stream did not contain valid UTF-8"},
        FailureCase{"NoChosenFileExists",
                    nothing,
                    "",
                    {"gone.md", "../x.md"},
                    std::string(PLATFORM_REFUSAL),
                    true},
        FailureCase{"ProseAndAScreenplay",
                    [](const fs::path& project) {
                        write_file(project / "a.fountain", "INT. ROOM - DAY");
                        write_file(project / "b.md", "Prose");
                    },
                    "",
                    {"a.fountain", "b.md"},
                    std::string(PLATFORM_REFUSAL),
                    true}),
    [](const auto& row) { return row.param.name; });

TEST_F(PdfManifest, AnOutputFolderThatCannotBeMadeIsAnIoError) {
    write_file(project() / "a.md", "A");
    // A plain file takes the folder's name, so making the folder must fail. Only the kind of error
    // is compared, which leaves its wording open.
    write_file(m_data.data() / "out", "a file where the folder should be");
    const auto result = build_pdf_manifest(input({"a.md"}));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), AppErrorKind::IoError);
}

}  // namespace
}  // namespace tolvane::export_::pdf
