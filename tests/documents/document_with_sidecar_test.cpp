// What the editor opens: a document with the sidecar that describes its text
// as it is now, also after another program changed the markdown.

#include "documents/document_with_sidecar.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "documents/sidecar_paragraphs.hpp"
#include "documents/sidecar_synthesis.hpp"
#include "infra/paths.hpp"
#include "project/file_contents.hpp"
#include "project/sidecar_path.hpp"
#include "project/sidecar_source.hpp"
#include "support/bare_project.hpp"
#include "support/file_times.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::project::tiptap {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view PROJECT = "p1";

// The editor's JSON of two paragraphs and the markdown it saves with it.
constexpr std::string_view EDITOR_JSON =
    R"({"type":"doc","content":[)"
    R"({"type":"paragraph","attrs":{"id":"p_keep0001"},"content":[{"type":"text","text":"The unchanged paragraph."}]},)"
    R"({"type":"paragraph","attrs":{"id":"p_gone0001"},"content":[{"type":"text","text":"A line another program rewrote."}]}]})";
// The same two paragraphs as in the JSON, so a save of both leaves text and sidecar in agreement.
constexpr std::string_view EDITOR_MARKDOWN =
    "The unchanged paragraph.\n\nA line another program rewrote.\n";

class DocumentWithSidecar : public ::testing::Test {
protected:
    // The environment variable is already set here, because the members are constructed before
    // SetUp runs; the project is therefore made inside the temporary directory.
    void SetUp() override { testing::make_bare_project(PROJECT); }

    fs::path document(std::string_view path) const { return paths::project_dir(PROJECT) / path; }
    fs::path sidecar(std::string_view path) const {
        return files::sidecar_json_path(PROJECT, path);
    }
    // Writes both files through the real save, which also records a digest of the text in the
    // stored sidecar. Tests that need a sidecar without that record write the file directly
    // instead.
    void save_in_editor(std::string_view path, std::string_view json, std::string_view text) {
        auto saved = files::save_markdown_and_sidecar(PROJECT, path, json, text, nullptr,
                                                      files::RecordWords::No);
        ASSERT_TRUE(saved) << saved.error().message;
    }
    // A fatal assertion cannot be used in a function that returns a value, so a failed read is
    // reported and an empty response handed back. Callers still have to check has_json before they
    // dereference the JSON.
    files::FileContentWithJsonResponse open(std::string_view path) {
        auto read = get_file_content_with_json(PROJECT, path);
        EXPECT_TRUE(read) << read.error().message;
        return read.value_or(files::FileContentWithJsonResponse{});
    }

private:
    testing::TempDir m_data;
    // Declared after the directory whose path it uses, and so undone before that directory object
    // is destroyed.
    testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
};

TEST_F(DocumentWithSidecar, AStoredSidecarIsReturnedOnlyWhenItHoldsJson) {
    testing::write_file(document("notes.md"), "Hello");
    auto without = open("notes.md");
    EXPECT_FALSE(without.has_json);
    EXPECT_FALSE(without.json_content);

    // Blank, unfinished and empty content all count as no sidecar. The first case has a space
    // before and a line break after its JSON, and both must come back untouched.
    const std::pair<std::string, bool> cases[] = {
        {" {\"type\":\"doc\"}\n", true}, {"  \n", false}, {"{", false}, {"", false}};
    for (const auto& [stored, present] : cases) {
        // Written after the document and without a digest, so each stored text is judged by its
        // content and not taken for an outdated one.
        testing::write_file(sidecar("notes.md"), stored);
        auto read = open("notes.md");
        EXPECT_EQ(read.content, "Hello");
        EXPECT_EQ(read.has_json, present) << stored;
        EXPECT_EQ(read.json_content, present ? std::optional(stored) : std::nullopt);
    }
}

// A document that is not there says so in the record as well, so that the
// interface can make it; every failure comes without a kind.
TEST_F(DocumentWithSidecar, ReadFailuresAndRefusedPathsNameTheCause) {
    // The byte C3 opens a two-byte UTF-8 sequence and the second byte is absent, so the text is
    // not UTF-8; read as Latin-1 it is a letter.
    testing::write_file(document("bad.md"), "caf\xC3");
    fs::create_directories(document("folder"));
    // A sidecar without its document does not make the document readable: the answer is still that
    // there is no such file.
    testing::write_file(sidecar("missing.md"), EDITOR_JSON);
    const std::optional<std::string> not_there{Rejection::NO_SUCH_FILE_RECORD};
    const struct {
        std::string_view project;
        const char* path;
        const char* text;
        // Empty where the failure carries no record, as for a folder or a refused path. A project
        // that was never made gives the same record as a missing file.
        std::optional<std::string> record;
    } cases[] = {
        {PROJECT, "bad.md", "Failed to read file: stream did not contain valid UTF-8",
         R"({"cause":"not_utf8","encoding":"Latin-1"})"},
        {PROJECT, "missing.md", "Failed to read file: No such file or directory (os error 2)",
         not_there},
        {"p9", "notes.md", "Failed to read file: No such file or directory (os error 2)",
         not_there},
        {PROJECT, "folder", "Failed to read file: Is a directory (os error 21)", {}},
        {PROJECT, "../p2/x.md", "Invalid path '../p2/x.md': '..' is not allowed", {}},
        {PROJECT, "/etc/passwd", "Invalid path '/etc/passwd': absolute paths are not allowed", {}},
        {PROJECT,
         ".studio/project.db",
         "Invalid path '.studio/project.db': '.studio' is reserved",
         {}},
    };
    for (const auto& c : cases) {
        auto read = get_file_content_with_json(c.project, c.path);
        // Fatal, since a successful read has no error to look at in the checks below.
        ASSERT_FALSE(read) << c.path;
        EXPECT_EQ(read.error().message, c.text);
        EXPECT_EQ(read.error().record, c.record) << c.path;
        EXPECT_EQ(read.error().kind, std::nullopt) << c.path;
    }
}

struct OutsideEdit {
    const char* name;
    const char* outside_markdown;
    std::vector<std::string> texts;  // the paragraphs the editor opens
    // False where the old first paragraph is gone from the new text, so that its id must not turn
    // up on the new first paragraph.
    bool keeps_unchanged_id;
};

class DocumentWithSidecarOutsideEdit : public DocumentWithSidecar,
                                       public ::testing::WithParamInterface<OutsideEdit> {};

// Another program rewrote the markdown after the editor saved it: the editor
// opens the new text, the unchanged paragraph under its old id, and every
// reader of the sidecar agrees on the ids from then on.
TEST_P(DocumentWithSidecarOutsideEdit, TheEditorOpensTheNewText) {
    const OutsideEdit& c = GetParam();
    // The save records the digest of the editor's text, and the next line replaces only the
    // markdown. The two files are written moments apart, so it is the digest and not their times
    // that shows the sidecar to be outdated.
    save_in_editor("Chapter 1.md", EDITOR_JSON, EDITOR_MARKDOWN);
    testing::write_file(document("Chapter 1.md"), c.outside_markdown);

    const auto opened = open("Chapter 1.md");
    EXPECT_EQ(opened.content, c.outside_markdown);
    ASSERT_TRUE(opened.has_json);
    const std::vector<SidecarParagraph> paragraphs = extract_paragraphs(*opened.json_content);
    std::vector<std::string> texts;
    for (const SidecarParagraph& paragraph : paragraphs) {
        texts.push_back(paragraph.text);
        EXPECT_NE(paragraph.id, "p_gone0001") << "the rewritten line's id is not handed on";
    }
    EXPECT_EQ(texts, c.texts);
    // Guards the access to the first paragraph on the next line.
    ASSERT_FALSE(paragraphs.empty());
    // Compares two truth values, so it fails both when the id is lost though the paragraph stayed
    // and when it is kept though the paragraph went.
    EXPECT_EQ(paragraphs[0].id == "p_keep0001", c.keeps_unchanged_id);

    // Stored with the record of the new text: read again, it is the same.
    const std::string stored = testing::read_file(sidecar("Chapter 1.md"));
    // Opening has rewritten the stored sidecar. The file carries the digest of the new text, while
    // the editor gets the same JSON without it.
    EXPECT_EQ(without_recorded_digest(stored), *opened.json_content);
    EXPECT_EQ(recorded_digest(stored), document_digest(c.outside_markdown));
    // A second opening must find the digest matching and return the same ids; a rebuild that
    // handed out fresh ids again would fail here.
    EXPECT_EQ(open("Chapter 1.md").json_content, opened.json_content);
    EXPECT_EQ(load_sidecar_for_file(PROJECT, "Chapter 1.md"), stored);
    const auto ensured = ensure_sidecar_paragraphs(PROJECT, "Chapter 1.md");
    ASSERT_TRUE(ensured) << ensured.error().message;
    // The sidecar brought up to date by the opening is used as it stands, so the paragraphs keep
    // the ids the editor already has.
    EXPECT_FALSE(ensured->synthesized);
    EXPECT_EQ(ensured->paragraphs, paragraphs);
    // Only the sidecar is adjusted to the text; the other program's markdown stays as it was
    // written.
    EXPECT_EQ(testing::read_file(document("Chapter 1.md")), c.outside_markdown);
}

// In the first case one of the two paragraphs is found again and keeps p_keep0001, while the other
// gets a new id. In the second nothing matches, so neither old id survives.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentWithSidecarOutsideEdit,
    ::testing::Values(OutsideEdit{"OneParagraphRewritten",
                                  "The unchanged paragraph.\n\nA line from the other editor.\n",
                                  {"The unchanged paragraph.", "A line from the other editor."},
                                  true},
                      OutsideEdit{"EverythingRewritten",
                                  "Nothing of the old text is left.\n",
                                  {"Nothing of the old text is left."},
                                  false}),
    [](const auto& p) { return std::string(p.param.name); });

// The editor's own save is what it opens again, byte for byte.
TEST_F(DocumentWithSidecar, ASidecarSavedWithTheTextIsOpenedAsSaved) {
    save_in_editor("Chapter 1.md", EDITOR_JSON, EDITOR_MARKDOWN);
    // The digest is taken out before the JSON reaches the editor, though the file checked next
    // does hold it.
    EXPECT_EQ(open("Chapter 1.md").json_content, EDITOR_JSON);
    EXPECT_EQ(testing::read_file(sidecar("Chapter 1.md")),
              with_recorded_digest(EDITOR_JSON, EDITOR_MARKDOWN));
}

struct UnrecordedCase {
    const char* name;
    // How far the document's time lies after the sidecar's; a negative value puts it before.
    std::chrono::seconds document_written_later;
    bool stored_sidecar_opened;
};

class DocumentWithSidecarUnrecorded : public DocumentWithSidecar,
                                      public ::testing::WithParamInterface<UnrecordedCase> {};

// A sidecar stored before saves recorded their text: its document counts as
// saved with it unless it was written well after it.
TEST_P(DocumentWithSidecarUnrecorded, IsJudgedByTheFilesTimes) {
    const UnrecordedCase& c = GetParam();
    // Writing the file directly leaves out the digest that a save would record, so only the files'
    // times are left to decide.
    testing::write_file(sidecar("Chapter 1.md"), EDITOR_JSON);
    // The second paragraph differs from the JSON in every case. Within the allowed spread the old
    // JSON is opened all the same, which shows that the text itself is not compared.
    testing::write_file(document("Chapter 1.md"),
                        "The unchanged paragraph.\n\nA line from the other editor.\n");
    // The document's time is set from the sidecar's actual time, so the moments that pass between
    // the two writes do not shift the cases. The file clock may count from another epoch than the
    // system clock, hence the conversion before the offset is added.
    const auto sidecar_time = fs::last_write_time(sidecar("Chapter 1.md"));
    testing::set_modification_time(
        document("Chapter 1.md"),
        std::chrono::time_point_cast<Clock::WallTime::duration>(
            std::chrono::file_clock::to_sys(sidecar_time) + c.document_written_later));

    const auto opened = open("Chapter 1.md");
    ASSERT_TRUE(opened.has_json);
    if (c.stored_sidecar_opened) {
        EXPECT_EQ(opened.json_content, EDITOR_JSON);
        // A sidecar that counts as current is not rewritten, not even to add the digest it lacks.
        EXPECT_EQ(testing::read_file(sidecar("Chapter 1.md")), EDITOR_JSON);
    } else {
        // Past the spread the sidecar is rebuilt from the text, and the paragraph found again
        // keeps its id even without a recorded digest.
        const auto paragraphs = extract_paragraphs(*opened.json_content);
        ASSERT_EQ(paragraphs.size(), 2u);
        EXPECT_EQ(paragraphs[0], (SidecarParagraph{"p_keep0001", "The unchanged paragraph."}));
        EXPECT_EQ(paragraphs[1].text, "A line from the other editor.");
    }
}

// The limit is inclusive: a document written exactly UNRECORDED_SAVE_SPREAD after its sidecar
// still counts as saved with it, and one second more makes it a later change.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentWithSidecarUnrecorded,
    ::testing::Values(UnrecordedCase{"WrittenBeforeTheSidecar", -3600s, true},
                      UnrecordedCase{"SavedTogether", 2s, true},
                      UnrecordedCase{"AtTheEndOfTheSpread", UNRECORDED_SAVE_SPREAD, true},
                      UnrecordedCase{"ChangedLater", UNRECORDED_SAVE_SPREAD + 1s, false},
                      UnrecordedCase{"ChangedADayLater", 86400s, false}),
    [](const auto& p) { return std::string(p.param.name); });

// A screenplay's sidecar cannot be rebuilt from its text: once the text was
// changed elsewhere, the editor opens the text and the old sidecar stays.
TEST_F(DocumentWithSidecar, AStaleSidecarOfAScreenplayIsNotOpened) {
    constexpr std::string_view SCRIPT_JSON = R"({"type":"doc","content":[{"type":"scene"}]})";
    save_in_editor("pilot.fountain", SCRIPT_JSON, "INT. HOUSE - DAY\n");
    // Replaces only the text, so the digest in the sidecar still belongs to the interior scene.
    testing::write_file(document("pilot.fountain"), "EXT. GARDEN - NIGHT\n");

    const auto opened = open("pilot.fountain");
    EXPECT_EQ(opened.content, "EXT. GARDEN - NIGHT\n");
    // The stored JSON is valid but describes the old text, so it is held back and the editor has
    // to work from the text alone.
    EXPECT_FALSE(opened.has_json);
    EXPECT_FALSE(opened.json_content);
    // Byte for byte what the save wrote, with the digest of the old text: opening neither deletes
    // the outdated sidecar nor marks it as current.
    EXPECT_EQ(testing::read_file(sidecar("pilot.fountain")),
              with_recorded_digest(SCRIPT_JSON, "INT. HOUSE - DAY\n"));
}

}  // namespace
}  // namespace tolvane::project::tiptap
