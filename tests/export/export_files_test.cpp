/*
 * Exports project documents to a zip and checks the archive with outside tools, zipinfo and unzip,
 * rather than with the exporter's own code. A shared fixture supplies a project, a folder outside
 * it and an output path whose parent does not exist yet. Table-driven tests cover which paths are
 * packed and which requests are refused. The remaining tests cover the entry format and failures,
 * after which an earlier archive must be intact and no temporary may remain.
 */
#include "export/export_files.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/data_dir_project.hpp"
#include "support/named_pipe.hpp"
#include "support/pipe_before_open.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::export_ {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

constexpr std::string_view PROJECT = "p1";

class ZipExport : public ::testing::Test {
protected:
    fs::path project() const { return m_data.project(); }
    fs::path outside() const { return m_data.outside(); }
    // The "out" folder is left unmade on purpose: its presence or absence shows whether an export
    // got as far as writing.
    fs::path output() const { return m_data.data() / "out" / "files.zip"; }

    Result<ExportFilesResult> run(std::vector<std::string> paths) const {
        return export_files({std::string(PROJECT), std::move(paths), output().string()});
    }

    // zipinfo's one line per entry: its name alone.
    std::vector<std::string> entry_names() const {
        const auto listing = testing::run_program({TOLVANE_ZIPINFO, "-1", output().string()});
        std::vector<std::string> names;
        std::size_t start = 0;
        // Splits the listing at newlines. For "a.md\nb.txt\n" the first name ends at 4, the second
        // runs from 5 to 10, and start becomes 11, the length, which ends the loop. An empty
        // listing gives no names.
        while (start < listing.output.size()) {
            const std::size_t end = listing.output.find('\n', start);
            names.push_back(listing.output.substr(start, end - start));
            start = end + 1;
        }
        return names;
    }

private:
    testing::DataDirProject m_data{std::string(PROJECT)};
};

// One selection and its outcome: arrange fills the folders, requested goes to the export as it
// stands, and packed lists the expected entry names in archive order. An empty packed still
// expects success, with an archive that has no entries.
struct PackCase {
    std::string name;
    std::function<void(const fs::path& project, const fs::path& outside)> arrange;
    std::vector<std::string> requested;
    std::vector<std::string> packed;
};

void PrintTo(const PackCase& row, std::ostream* out) {
    *out << row.name;
}

// ZipExport is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ZipExportPacks : public ZipExport, public ::testing::WithParamInterface<PackCase> {};

TEST_P(ZipExportPacks, PacksTheChosenDocumentsInOrder) {
    GetParam().arrange(project(), outside());
    const auto result = run(GetParam().requested);
    ASSERT_TRUE(result) << result.error().display();
    EXPECT_EQ(result->output_path, output().string());
    // Counts the entries written, not the paths asked for: three requested paths with one repeated
    // give 2.
    EXPECT_EQ(result->file_count, GetParam().packed.size());
    EXPECT_EQ(result->file_size, static_cast<std::int64_t>(fs::file_size(output())));
    // An archive without entries is judged by its size, since zipinfo has no names to list for it.
    if (GetParam().packed.empty()) {
        EXPECT_EQ(fs::file_size(output()), 22u);  // the end-of-central-directory record alone
    } else {
        EXPECT_EQ(entry_names(), GetParam().packed);
    }
}

// The common starting point: one document in a subfolder and two at the top, with three different
// extensions. The unused second parameter keeps the signature that PackCase::arrange needs.
void documents(const fs::path& project, const fs::path&) {
    write_file(project / "notes" / "ch1.md", "# One\n");
    write_file(project / "intro.txt", "Intro");
    write_file(project / "scene.fountain", "INT. ROOM - DAY\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZipExportPacks,
    ::testing::Values(
        PackCase{"TwoDocumentsInTheGivenOrder",
                 documents,
                 {"notes/ch1.md", "intro.txt"},
                 {"notes/ch1.md", "intro.txt"}},
        PackCase{"NoFoldersImagesOrOtherCase",
                 [](const fs::path& project, const fs::path& outside) {
                     documents(project, outside);
                     write_file(project / "image.png", "png");
                     // Extensions are matched by exact case, so ".MD" does not count as ".md".
                     // With the folder and the image also skipped, nothing is left to pack.
                     write_file(project / "Loud.MD", "loud");
                 },
                 {"notes", "image.png", "Loud.MD"},
                 {}},
        PackCase{
            "AMissingPathIsSkipped", documents, {"gone.md", "scene.fountain"}, {"scene.fountain"}},
        PackCase{"APathListedTwiceIsPackedOnce",
                 documents,
                 {"intro.txt", "notes/ch1.md", "intro.txt"},
                 {"intro.txt", "notes/ch1.md"}},
        PackCase{"ParentAndAbsolutePathsAreSkipped",
                 [](const fs::path& project, const fs::path& outside) {
                     documents(project, outside);
                     // The file really exists, so it is left out because of its path and not
                     // because it is missing. "notes/../intro.txt" is skipped too, although it
                     // leads back into the project: a parent step is enough to drop a path.
                     write_file(outside / "secret.md", "secret");
                 },
                 {"../outside/secret.md", (fs::path("/") / "etc" / "hostname.txt").string(),
                  "notes/../intro.txt", "intro.txt"},
                 {"intro.txt"}},
        PackCase{"ALinkInsideIsPackedUnderItsOwnPath",
                 [](const fs::path& project, const fs::path& outside) {
                     documents(project, outside);
                     // The link's target is a document of the same project, so it may be packed,
                     // and the entry is named after the link, not after the target.
                     fs::create_symlink(project / "notes" / "ch1.md", project / "alias.md");
                 },
                 {"alias.md"},
                 {"alias.md"}},
        PackCase{"ALinkLeadingOutIsNotPacked",
                 [](const fs::path& project, const fs::path& outside) {
                     documents(project, outside);
                     write_file(outside / "secret.md", "secret");
                     fs::create_symlink(outside / "secret.md", project / "leak.md");
                     // With "door" the link is a folder in the middle of the path and secret.md
                     // itself is a regular file, so looking at the last component alone would not
                     // catch it.
                     fs::create_directory_symlink(outside, project / "door");
                 },
                 {"leak.md", "door/secret.md", "intro.txt"},
                 {"intro.txt"}},
        PackCase{"TheStoreFolderIsNotPacked",
                 [](const fs::path& project, const fs::path& outside) {
                     documents(project, outside);
                     // Requested under two spellings, to show that a leading "./" does not get
                     // past the rule for this folder.
                     write_file(project / ".studio" / "notes.md", "private");
                 },
                 {".studio/notes.md", "./.studio/notes.md", "intro.txt"},
                 {"intro.txt"}},
        PackCase{"TheStoreFolderIsNotPackedThroughALink",
                 [](const fs::path& project, const fs::path& outside) {
                     documents(project, outside);
                     write_file(project / ".studio" / "notes.md", "private");
                     // Both links stay inside the project, so the rule against leaving it does not
                     // cover them; the resolved target has to be compared with the store folder.
                     fs::create_symlink(project / ".studio" / "notes.md", project / "record.md");
                     fs::create_directory_symlink(project / ".studio", project / "store");
                 },
                 {"record.md", "store/notes.md", "intro.txt"},
                 {"intro.txt"}}),
    [](const auto& row) { return row.param.name; });

TEST_F(ZipExport, EntriesAreDeflatedRegularFilesOfNineteenEighty) {
    // A long run of one letter shrinks well, so deflate is a sensible method for this entry.
    write_file(project() / "notes" / "ch1.md", std::string(4000, 'a') + "\n");
    ASSERT_TRUE(run({"notes/ch1.md"}));
    const auto details = testing::run_program({TOLVANE_ZIPINFO, "-v", output().string()});
    ASSERT_EQ(details.exit_code, 0) << details.output;
    // These lines pin the entry's metadata. The date is the earliest a DOS timestamp can hold,
    // although the document was written just now, so the file's own time does not reach the
    // archive. No extended local header means that sizes and checksum stand before the data, not
    // after it.
    for (const std::string_view line : {
             "file system or operating system of origin:      Unix",
             "compression method:                             deflated",
             "file last modified on (DOS date/time):          1980 Jan 1 00:00:00",
             "Unix file attributes (100644 octal):            -rw-r--r--",
             "file security status:                           not encrypted",
             "length of extra field:                          0 bytes",
             "extended local header:                          no",
             "minimum software version required to extract:   2.0",
             "length of file comment:                         0 characters",
             "There is no zipfile comment.",
         }) {
        EXPECT_NE(details.output.find(line), std::string::npos) << line << "\n" << details.output;
    }
    // The metadata says nothing about the data itself, so unzip must also give back the document
    // byte for byte.
    const auto content = testing::run_program({TOLVANE_UNZIP, "-p", output().string()});
    EXPECT_EQ(content.output, std::string(4000, 'a') + "\n");
}

TEST_F(ZipExport, TheOutputFolderIsCreated) {
    write_file(project() / "intro.txt", "Intro");
    // Without this check the test would also pass if the fixture had made the folder.
    ASSERT_FALSE(fs::exists(output().parent_path()));
    ASSERT_TRUE(run({"intro.txt"}));
    EXPECT_TRUE(fs::is_regular_file(output()));
}

// A request that must fail, with the full text of its error. The project id is part of the case
// because some rows need one that names no project.
struct RefusalCase {
    std::string name;
    std::string project_id;
    std::vector<std::string> requested;
    std::string display;
};

void PrintTo(const RefusalCase& row, std::ostream* out) {
    *out << row.name;
}

class ZipExportRefuses : public ZipExport, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ZipExportRefuses, BeforeAnyFileOrFolderIsMade) {
    // Calls export_files directly, since run() always passes the fixture's own project id.
    const auto result =
        export_files({GetParam().project_id, GetParam().requested, output().string()});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().display(), GetParam().display);
    // Even the output's parent folder is absent, so the refusal came before anything was prepared
    // for writing.
    EXPECT_FALSE(fs::exists(output().parent_path()));
}

// The first row is wrong in two ways, a missing project and an empty selection, and expects the
// project's error: the project is looked up first. The id ".." is answered as not found, although
// as a path it would name an existing folder.
INSTANTIATE_TEST_SUITE_P(Cases, ZipExportRefuses,
                         ::testing::Values(RefusalCase{"AMissingProjectBeforeAnEmptySelection",
                                                       "nope",
                                                       {},
                                                       "Not found: Project not found: nope"},
                                           RefusalCase{"AnIdThatIsNoPathComponent",
                                                       "..",
                                                       {"intro.txt"},
                                                       "Not found: Project not found: .."},
                                           RefusalCase{
                                               "AnEmptySelection",
                                               std::string(PROJECT),
                                               {},
                                               "Invalid input: No files selected for export"}),
                         [](const auto& row) { return row.param.name; });

// Lists the folder's entries, to show that no temporary stays behind.
std::vector<std::string> folder_entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::ranges::sort(names);
    return names;
}

TEST_F(ZipExport, AFailedWriteLeavesThePreviousArchiveWhole) {
    write_file(project() / "intro.txt", "Intro");
    // This archive has to exist first: it is the one the failed export must not damage.
    ASSERT_TRUE(run({"intro.txt"}));
    const std::string previous = testing::read_file(output());

    // Random bytes do not deflate, so the archive outgrows a small file-size
    // limit and its write fails with EFBIG instead of the signal.
    std::string noise(64 * 1024, '\0');
    unsigned state = 7;
    // A linear congruential generator with a fixed seed gives the same noise on each run. Unsigned
    // overflow wraps by definition, and the shift drops the low bits, which repeat quickly. From 7
    // the state becomes 3429651764, shifted 52332, whose low byte 0x6C is the first character.
    for (char& byte : noise) byte = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
    write_file(project() / "noise.md", noise);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    // Copies the old limits so that the hard limit stays the same. Lowering just the soft one lets
    // the process raise it again afterwards.
    rlimit small = old_limit;
    small.rlim_cur = 16 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The limit applies to the whole process, so nothing but the export runs under it. The result
    // is checked after the limit and the signal handler are restored, because a failed ASSERT
    // returns at once and would leave both changed.
    const auto result = run({"intro.txt", "noise.md"});
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().display(), "I/O error: File too large (os error 27)");
    // The old bytes are unchanged, so the new archive was not written over the old file in place.
    EXPECT_EQ(testing::read_file(output()), previous);
    EXPECT_EQ(folder_entries(output().parent_path()), std::vector<std::string>{"files.zip"});
}

TEST_F(ZipExport, AnOutputThatIsAFolderFailsAndLeavesNoTemporary) {
    write_file(project() / "intro.txt", "Intro");
    // A folder with something in it cannot be replaced by renaming a file onto it, so the export
    // fails at its output path.
    fs::create_directories(output() / "inside");
    const auto result = run({"intro.txt"});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), AppErrorKind::IoError);
    EXPECT_EQ(folder_entries(output().parent_path()), std::vector<std::string>{"files.zip"});
    // The folder in the way keeps its content: the export does not clear it to make room.
    EXPECT_EQ(folder_entries(output()), std::vector<std::string>{"inside"});
}

// A pipe renamed over a document after the look at its path and just before
// its open: the export answers at once, naming the pipe, instead of waiting
// for a writer.
TEST_F(ZipExport, APipeSwappedInBeforeTheOpenIsRefusedAtOnce) {
    write_file(project() / "scene.md", "A scene");
    // The pipe waits beside the project, not in it, so the project holds just the regular document
    // until the swap.
    const testing::NamedPipe pipe(project().parent_path() / "pipe");
    testing::PipeCalls calls(pipe);
    testing::PipeBeforeOpen swap(project() / "scene.md", pipe.path());
    const auto answered =
        calls.within(std::chrono::seconds(1), [this] { return run({"scene.md"}); });
    // Checked first, because without a swap the export would have read an ordinary document and
    // its answer would prove nothing about pipes.
    ASSERT_TRUE(swap.swapped()) << "the document was never opened";
    ASSERT_TRUE(answered.has_value()) << "no answer within a second";
    // There are two layers here: the outer value tells whether an answer came in time, the inner
    // one whether the export succeeded. It must have answered, and with a failure.
    ASSERT_FALSE(*answered);
    EXPECT_EQ(answered->error().display(), "I/O error: " + (project() / "scene.md").string() +
                                               " is a named pipe, not a regular file");
}

}  // namespace
}  // namespace tolvane::export_
