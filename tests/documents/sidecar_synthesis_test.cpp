// Synthesising a missing sidecar from a project's markdown document.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "documents/sidecar_synthesis.hpp"
#include "infra/paths.hpp"
#include "project/sidecar_path.hpp"
#include "support/bare_project.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::project::tiptap {
namespace {

using ::testing::StartsWith;

// Checks how a project's markdown document gets its stored list of paragraphs, and when that list
// is made, reused or refused. Each test gets a fresh data folder, named by an environment
// variable, with one bare project in it. A test writes a document, calls ensure_sidecar_paragraphs
// and then compares the answer with the file on disk. Many tests also look at what must not have
// happened, such as a content folder appearing after a refusal.
class SidecarSynthesis : public ::testing::Test {
protected:
    static constexpr std::string_view PROJECT = "proj-1";

    // The members below are constructed before SetUp runs, so the variable already names the
    // temporary folder when the project is made.
    void SetUp() override { testing::make_bare_project(PROJECT); }

    void write_document(std::string_view path, std::string_view text) {
        testing::write_file(paths::project_dir(PROJECT) / path, text);
    }
    std::filesystem::path sidecar(std::string_view path) {
        return files::sidecar_json_path(PROJECT, path);
    }

    // Has to be declared before m_env, whose initialiser reads its path. Members are destroyed in
    // reverse, so the folder also outlives the variable that names it.
    testing::TempDir m_data;
    testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
};

TEST_F(SidecarSynthesis, WritesASidecarOnceAndReadsItAfterwards) {
    // Holds four pieces of text, but two paragraphs: the heading and the list item are not
    // top-level paragraphs, so "First" and "Second" are what remains.
    write_document("ch/one.md", "# Title\nFirst\n\n- nested\nSecond\n");
    const auto first = ensure_sidecar_paragraphs(PROJECT, "ch/one.md");
    ASSERT_TRUE(first.has_value()) << first.error().message;
    EXPECT_TRUE(first->synthesized);
    ASSERT_EQ(first->paragraphs.size(), 2u);
    EXPECT_EQ(first->paragraphs[0].text, "First");
    EXPECT_NE(first->paragraphs[0].id, first->paragraphs[1].id);
    const std::string written = testing::read_file(sidecar("ch/one.md"));
    // Pins the start of the stored text, including the order of keys: "attrs" stands before
    // "content" inside the heading node.
    EXPECT_THAT(written,
                StartsWith(R"({"content":[{"attrs":{"level":1},"content":[{"text":"Title")"));
    // The ids handed to the caller must be the ones in the file, or a later read would not find
    // the same paragraphs.
    EXPECT_EQ(extract_paragraphs(written), first->paragraphs);

    const auto second = ensure_sidecar_paragraphs(PROJECT, "ch/one.md");
    ASSERT_TRUE(second.has_value());
    // The second call finds the stored sidecar. Equal ids below show that it was read and not made
    // anew.
    EXPECT_FALSE(second->synthesized);
    EXPECT_EQ(second->paragraphs, first->paragraphs);
    // Making the sidecar leaves the markdown document as it was, byte for byte.
    EXPECT_EQ(testing::read_file(paths::project_dir(PROJECT) / "ch/one.md"),
              "# Title\nFirst\n\n- nested\nSecond\n");
}

TEST_F(SidecarSynthesis, ReplacesABlankOrUnparseableSidecar) {
    // Both rounds use the same document. The second one overwrites the good sidecar of the first
    // with cut-off JSON, so each round starts from an unusable file.
    for (const std::string_view content : {" \n\t", "{\"type\":"}) {
        write_document("a.md", "Hello");
        testing::write_file(sidecar("a.md"), content);
        const auto result = ensure_sidecar_paragraphs(PROJECT, "a.md");
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->synthesized);
        // Reads the file again to show that the unusable content was replaced on disk too, not
        // just in the answer.
        EXPECT_EQ(extract_paragraphs(testing::read_file(sidecar("a.md"))), result->paragraphs);
    }
}

TEST_F(SidecarSynthesis, LeavesNonMarkdownPathsAlone) {
    write_document("a.MD", "Hello");
    write_document("a.markdown", "Hello");
    // The ending is compared with its case, so "a.MD" does not count as markdown. No file is
    // written for "script.fountain", and the call still succeeds with an empty list.
    for (const std::string_view path : {"a.MD", "a.markdown", "script.fountain"}) {
        const auto result = ensure_sidecar_paragraphs(PROJECT, path);
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->paragraphs.empty());
        EXPECT_FALSE(result->synthesized);
    }
    EXPECT_FALSE(std::filesystem::exists(paths::project_content_dir(PROJECT)));
}

TEST_F(SidecarSynthesis, ReportsEachFailureWithItsText) {
    struct Case {
        std::string path;
        std::string error;
    };
    // The first two paths are refused for their form, before any file is looked for. The third is
    // well formed and fails at the read.
    const std::vector<Case> cases{
        {"../outside.md", "Invalid path '../outside.md': '..' is not allowed"},
        {"/etc/x.md", "Invalid path '/etc/x.md': absolute paths are not allowed"},
        {"missing.md", "Failed to read file: No such file or directory (os error 2)"},
    };
    for (const auto& c : cases) {
        const auto result = ensure_sidecar_paragraphs(PROJECT, c.path);
        ASSERT_FALSE(result.has_value()) << c.path;
        EXPECT_EQ(result.error().message, c.error);
    }
    EXPECT_FALSE(std::filesystem::exists(paths::project_content_dir(PROJECT)));

    // A project id of ".." gives the same answer as a file that is not there, not a message about
    // the id.
    const auto bad_id = ensure_sidecar_paragraphs("..", "a.md");
    ASSERT_FALSE(bad_id.has_value());
    EXPECT_EQ(bad_id.error(), "Failed to read file: No such file or directory (os error 2)");

    // E9 is an accented e in Latin-1. In UTF-8 it announces a sequence of three bytes, and here
    // the text ends after the first.
    write_document("bytes.md", "caf\xE9");
    const auto not_text = ensure_sidecar_paragraphs(PROJECT, "bytes.md");
    ASSERT_FALSE(not_text.has_value());
    EXPECT_EQ(not_text.error().message, "Failed to read file: stream did not contain valid UTF-8");
    EXPECT_EQ(not_text.error().record, R"({"cause":"not_utf8","encoding":"Latin-1"})");
}

// Another program rewrote the document in another encoding: the sidecar stored for
// the earlier text no longer describes it, so the read's refusal stands and the
// sidecar is left as it was.
TEST_F(SidecarSynthesis, ADocumentInAnotherEncodingIsRefusedOverItsStoredSidecar) {
    write_document("a.md", "Earlier text.\n");
    ASSERT_TRUE(ensure_sidecar_paragraphs(PROJECT, "a.md"));
    const std::string stored = testing::read_file(sidecar("a.md"));
    // The explicit length is needed because the text contains zero bytes. Without it the string
    // would end after "h", at three bytes instead of six. The bytes are the little-endian mark FF
    // FE, then "h" and "i" at two bytes each.
    write_document("a.md", std::string("\xFF\xFEh\0i\0", 6));
    const auto result = ensure_sidecar_paragraphs(PROJECT, "a.md");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, "Failed to read file: stream did not contain valid UTF-8");
    EXPECT_EQ(result.error().record, R"({"cause":"not_utf8","encoding":"UTF-16"})");
    // The refusal must not touch the sidecar, so the ids stored for the earlier text remain.
    EXPECT_EQ(testing::read_file(sidecar("a.md")), stored);
}

TEST_F(SidecarSynthesis, AFolderWithoutProjectJsonGetsNoSidecar) {
    write_document("a.md", "Hello");
    // The document itself is still there. Without project.json the folder is not taken for a
    // project, and the message is the one for a missing file.
    std::filesystem::remove(paths::project_json_path(PROJECT));
    const auto result = ensure_sidecar_paragraphs(PROJECT, "a.md");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "Failed to read file: No such file or directory (os error 2)");
    EXPECT_FALSE(std::filesystem::exists(paths::project_content_dir(PROJECT)));
}

TEST_F(SidecarSynthesis, ReportsAContentFolderThatCannotBeMade) {
    write_document("a.md", "Hello");
    // A plain file takes the folder's name, so creating the folder fails.
    testing::write_file(paths::project_content_dir(PROJECT), "a file where the folder goes");
    const auto result = ensure_sidecar_paragraphs(PROJECT, "a.md");
    ASSERT_FALSE(result.has_value());
    // Only the fixed start is compared; what follows the colon is left open.
    EXPECT_THAT(result.error().message, StartsWith("Failed to create content JSON directory: "));
}

TEST_F(SidecarSynthesis, ConcurrentCallersAgreeOnTheIds) {
    write_document("race.md", "One\nTwo\nThree\n");
    constexpr int THREADS = 8;
    // Sized before the threads start, so each one writes to its own element and the vector never
    // reallocates. No lock is needed for that.
    std::vector<EnsuredParagraphs> results(THREADS);
    std::vector<std::thread> threads;
    // The index is captured by value. By reference, a thread could see the number of a later
    // round.
    for (int i = 0; i < THREADS; ++i)
        threads.emplace_back(
            [&, i] { results[i] = ensure_sidecar_paragraphs(PROJECT, "race.md").value(); });
    // All threads must be joined before their results are read.
    for (auto& thread : threads) thread.join();
    int synthesized = 0;
    for (const auto& result : results) {
        synthesized += result.synthesized ? 1 : 0;
        EXPECT_EQ(result.paragraphs, results[0].paragraphs);
    }
    // One caller creates the sidecar and the other seven read it. Two creators would each have
    // made ids of their own, and the file could match just one of them.
    EXPECT_EQ(synthesized, 1);
    EXPECT_EQ(extract_paragraphs(testing::read_file(sidecar("race.md"))), results[0].paragraphs);
}

}  // namespace
}  // namespace tolvane::project::tiptap
