// Importing generated PDF files into a project: the whole pipeline on a
// two-column book, the naming of the new document, and the refusals with
// their kinds.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "documents/pdf/pdf_import.hpp"
#include "infra/paths.hpp"
#include "pdf_fixture.hpp"
#include "support/bare_project.hpp"
#include "support/scoped_env.hpp"
#include "support/small_disk.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::documents {
namespace {

namespace fs = std::filesystem;
using testing::PdfLayout;
using testing::PdfPageLayout;

// Two pages, each with a running header and a page counter, the body set in
// two columns; a hyphenated word breaks across the columns of page one and a
// sentence runs on from page one to page two.
PdfLayout book() {
    PdfLayout layout;
    PdfPageLayout first;
    first.text(72, 50, "The Long Road", 9)
        .text(72, 100, "INTRODUCTION")
        .lines(72, 140,
               {"Rain had fallen on the valley for three", "days when the travellers found the",
                "first bridge.The maps had promised an exam-"})
        .lines(330, 140,
               {"ple of old stonework, and it was there.", "Nobody spoke of turning back."})
        .lines(330, 196,
               {"The river was loud and the road beyond", "it was lost in the mist that conti-"})
        .text(300, 760, "1/2", 9);
    PdfPageLayout second;
    second.text(72, 50, "The Long Road", 9)
        .lines(72, 100, {"nued all morning.", ""})
        .text(72, 150, "CHAPTER ONE")
        .lines(72, 190, {"They crossed at dawn, one by one, and", "nobody looked down."})
        .text(300, 760, "2/2", 9);
    layout.pages = {first, second};
    return layout;
}

PdfLayout one_line(std::string_view text) {
    PdfLayout layout;
    layout.pages.emplace_back().text(72, 100, text);
    return layout;
}

class PdfImportTest : public ::testing::Test {
protected:
    void SetUp() override { testing::make_bare_project(id); }

    fs::path project() const { return paths::project_dir(id); }
    std::string pdf(const PdfLayout& layout, std::string_view name = "source.pdf") const {
        const fs::path path = m_sources / name;
        testing::make_pdf(layout, path);
        return path.string();
    }
    std::string sources(std::string_view name) const { return (m_sources / name).string(); }
    // The user's entries of the project folder: its private store left out.
    std::set<std::string> project_entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(project()))
            names.insert(entry.path().filename().string());
        names.erase(std::string(paths::STUDIO_DIR_NAME));
        return names;
    }

    const std::string id = "p1";

private:
    testing::TempDir m_data;
    testing::TempDir m_sources_dir;
    fs::path m_sources = m_sources_dir.path();
    testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
};

TEST_F(PdfImportTest, ImportsATwoColumnBookAsMarkdown) {
    const auto written = import_pdf(id, pdf(book()), "The Long Road");
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(*written, "The Long Road.md");
    EXPECT_EQ(testing::read_file(project() / "The Long Road.md"),
              "# INTRODUCTION\n\n"
              "Rain had fallen on the valley for three days when the travellers found the first "
              "bridge. The maps had promised an example of old stonework, and it was there.\n\n"
              "Nobody spoke of turning back.\n\n"
              "The river was loud and the road beyond it was lost in the mist that continued all "
              "morning.\n\n"
              "# CHAPTER ONE\n\n"
              "They crossed at dawn, one by one, and nobody looked down.\n");
    // Nothing but the document: no sidecar, no temporary file.
    EXPECT_EQ(project_entries(), (std::set<std::string>{"The Long Road.md"}));
}

TEST_F(PdfImportTest, TurnsAnEscapedLineFeedIntoALineBreak) {
    const auto written = import_pdf(id, pdf(one_line("NOTES\\n\\nfirst\\nsecond line")), "n");
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(testing::read_file(project() / "n.md"), "# NOTES\n\nfirst second line\n");
}

struct NamingCase {
    std::vector<std::string> existing;
    std::string destination;
    std::string expected;
};

void PrintTo(const NamingCase& c, std::ostream* out) {
    *out << c.destination << " -> " << c.expected;
}

class PdfImportNaming : public PdfImportTest, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(PdfImportNaming, WritesUnderAFreeNameAndKeepsExistingFiles) {
    for (const auto& name : GetParam().existing) testing::write_file(project() / name, "kept");
    const auto written = import_pdf(id, pdf(one_line("Body text.")), GetParam().destination);
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(*written, GetParam().expected);
    EXPECT_EQ(testing::read_file(project() / *written), "Body text.\n");
    for (const auto& name : GetParam().existing)
        EXPECT_EQ(testing::read_file(project() / name), "kept") << name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, PdfImportNaming,
    ::testing::Values(NamingCase{{}, "Notes", "Notes.md"}, NamingCase{{}, "Notes.MD", "Notes.MD"},
                      NamingCase{{"Report.md", "Report-1.md"}, "Report", "Report-2.md"},
                      NamingCase{{"Notes.md.md"}, "Notes.md.md", "Notes-1.md"},
                      NamingCase{{"Notes.MD"}, "Notes.MD", "Notes.MD-1.md"},
                      NamingCase{{"sub/inner.md"}, "sub/inner", "sub/inner-1.md"}));

TEST_F(PdfImportTest, ConcurrentImportsOfOneNameWriteSeparateFiles) {
    const std::string source = pdf(book());
    constexpr int IMPORTS = 6;
    std::vector<KindedResult<std::string>> results(IMPORTS);
    {
        std::vector<std::jthread> threads;
        for (auto& result : results)
            threads.emplace_back([&] { result = import_pdf(id, source, "Same"); });
    }
    std::set<std::string> names;
    for (const auto& result : results) {
        ASSERT_TRUE(result) << result.error().message;
        names.insert(*result);
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(IMPORTS));
    EXPECT_EQ(project_entries(), names);
    const std::string first = testing::read_file(project() / *names.begin());
    for (const auto& name : names) EXPECT_EQ(testing::read_file(project() / name), first) << name;
}

TEST_F(PdfImportTest, NeverReplacesADanglingLink) {
    fs::create_symlink(project() / "gone.md", project() / "Draft.md");
    const auto written = import_pdf(id, pdf(one_line("Body.")), "Draft");
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(*written, "Draft-1.md");
    EXPECT_TRUE(fs::is_symlink(project() / "Draft.md"));
    EXPECT_FALSE(fs::exists(project() / "gone.md"));
}

TEST_F(PdfImportTest, GivesUpAfterAThousandTakenNames) {
    testing::write_file(project() / "Report.md", "");
    for (int n = 1; n < 1000; ++n)
        testing::write_file(project() / fmt::format("Report-{}.md", n), "");
    const auto written = import_pdf(id, pdf(one_line("Body.")), "Report.md");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), Rejection("Too many filename conflicts", ErrorKind::InvalidInput));
    EXPECT_EQ(project_entries().size(), 1000u);
}

TEST_F(PdfImportTest, AcceptsAnUpperCaseExtension) {
    const auto written = import_pdf(id, pdf(one_line("Body."), "scan.PDF"), "scan");
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(*written, "scan.md");
}

TEST_F(PdfImportTest, RefusesARelativeSourcePath) {
    const fs::path source = pdf(one_line("Body."));
    // It names the very file, but only against the working folder of the moment.
    const std::string relative = fs::relative(source).string();
    ASSERT_TRUE(fs::path(relative).is_relative());
    const auto written = import_pdf(id, relative, "d");
    ASSERT_FALSE(written) << *written;
    EXPECT_EQ(written.error(),
              Rejection("Source path must be absolute: " + relative, ErrorKind::InvalidInput));
    EXPECT_TRUE(project_entries().empty());
}

// The page tells a full disk by the answer's record, beside the write's kind.
TEST_F(PdfImportTest, AFullDiskIsNamedInTheRecordOfTheWriteFailure) {
    const auto disk = testing::SmallDisk::mount(1 << 20);
    if (!disk) GTEST_SKIP() << "this process may not mount a file system";
    const std::string source = pdf(book());
    testing::ScopedEnv data{"TOLVANE_DATA_DIR", disk->path().string()};
    testing::make_bare_project(id);
    disk->fill();

    const auto written = import_pdf(id, source, "Book");
    ASSERT_FALSE(written) << *written;
    EXPECT_EQ(written.error().message,
              "Failed to write markdown file: No space left on device (os error 28)");
    EXPECT_EQ(written.error().kind, ErrorKind::Io);
    EXPECT_EQ(written.error().record, Rejection::FULL_DISK_RECORD);
}

struct RefusalCase {
    std::string name;
    // Prepares the source under `path` (in a folder of its own) and the project.
    std::function<void(const std::string& path, const fs::path& project)> prepare;
    std::string source;  // the file name of the source, in the sources folder
    std::string project_id;
    std::string destination;
    std::string expected;  // "{source}" stands for the source path
    ErrorKind kind = ErrorKind::InvalidInput;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

void write_pdf(const std::string& path, const fs::path&) {
    testing::make_pdf(one_line("Body."), path);
}

class PdfImportRefusal : public PdfImportTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PdfImportRefusal, ReportsTheFailureAndWritesNothing) {
    const auto& c = GetParam();
    const std::string source = sources(c.source);
    if (c.prepare) c.prepare(source, project());
    const auto before = project_entries();
    const auto written = import_pdf(c.project_id, source, c.destination);
    ASSERT_FALSE(written) << *written;
    std::string expected = c.expected;
    if (const auto at = expected.find("{source}"); at != std::string::npos)
        expected.replace(at, 8, source);
    EXPECT_EQ(written.error(), Rejection(expected, c.kind));
    EXPECT_EQ(project_entries(), before);
    EXPECT_FALSE(fs::exists(paths::projects_dir() / "missing"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PdfImportRefusal,
    ::testing::Values(
        RefusalCase{"MissingSource", nullptr, "absent.pdf", "p1", "d",
                    "Source PDF file does not exist at path: {source}", ErrorKind::NotFound},
        RefusalCase{"Folder",
                    [](const std::string& path, const fs::path&) { fs::create_directory(path); },
                    "folder.pdf", "p1", "d", "Source path is not a file"},
        RefusalCase{"WrongExtension", write_pdf, "scan.pdf.txt", "p1", "d",
                    "File must be a PDF (.pdf extension)"},
        RefusalCase{"NoExtension", write_pdf, ".pdf", "p1", "d",
                    "File must be a PDF (.pdf extension)"},
        RefusalCase{"NotAPdf",
                    [](const std::string& path, const fs::path&) {
                        testing::write_file(path, "Just some notes, not a PDF at all.\n");
                    },
                    "notes.pdf", "p1", "d",
                    "Failed to extract text from PDF: the file is not a readable PDF document"},
        RefusalCase{"PasswordProtected",
                    [](const std::string& path, const fs::path&) {
                        PdfLayout layout = one_line("Secret.");
                        layout.password_protected = true;
                        testing::make_pdf(layout, path);
                    },
                    "locked.pdf", "p1", "d",
                    "Failed to extract text from PDF: the document is protected by a password"},
        RefusalCase{"Truncated",
                    [](const std::string& path, const fs::path& project) {
                        write_pdf(path, project);
                        fs::resize_file(path, 300);
                    },
                    "cut.pdf", "p1", "d",
                    "Failed to extract text from PDF: the file is not a readable PDF document"},
        RefusalCase{"TooLarge",
                    [](const std::string& path, const fs::path&) {
                        // Sparse: the size is past the limit, the disk holds nothing.
                        std::ofstream(path).close();
                        fs::resize_file(path, MAX_PDF_IMPORT_BYTES + 1);
                    },
                    "huge.pdf", "p1", "d", "PDF file is too large to import (limit 100 MiB)"},
        RefusalCase{"MissingProject", write_pdf, "a.pdf", "missing", "d",
                    "Failed to write markdown file: No such file or directory (os error 2)",
                    ErrorKind::Io},
        RefusalCase{"FolderWithoutProjectJson",
                    [](const std::string& path, const fs::path& project) {
                        write_pdf(path, project);
                        fs::remove(project / ".studio/project.json");
                    },
                    "a.pdf", "p1", "d",
                    "Failed to write markdown file: No such file or directory (os error 2)",
                    ErrorKind::Io},
        RefusalCase{"ProjectIdThatIsAPath", write_pdf, "a.pdf", "..", "d",
                    "Failed to write markdown file: No such file or directory (os error 2)",
                    ErrorKind::Io},
        RefusalCase{"DestinationOutsideTheProject", write_pdf, "a.pdf", "p1", "../escape",
                    "Invalid path '../escape.md': '..' is not allowed"},
        RefusalCase{"DestinationInTheStore", write_pdf, "a.pdf", "p1", ".studio/x",
                    "Invalid path '.studio/x.md': '.studio' is reserved"},
        RefusalCase{"MissingSubfolder", write_pdf, "a.pdf", "p1", "nowhere/x",
                    "Failed to write markdown file: No such file or directory (os error 2)",
                    ErrorKind::Io}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace tolvane::documents
