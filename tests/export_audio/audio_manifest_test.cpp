// The audio export manifest through its command: the documents in chapter
// order with every row as a track, the JSON form (keys in order, absent
// optional keys left out), and the display texts of its failures.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

#include "export_audio/commands.hpp"
#include "export_audio/export_project.hpp"
#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"
#include "project/commands.hpp"
#include "support/command_call.hpp"

namespace tolvane::export_::audio {
namespace {

using testing::ExportProject;
using tolvane::testing::call_command;
using tolvane::testing::command_named;

class AudioManifest : public ExportProject {
protected:
    // The id is pasted into the JSON without escaping, so it must not hold quotes or backslashes.
    tolvane::testing::CommandReply manifest(std::string_view project_id) {
        return call_command(command_named(command_table(), "get_export_audio_manifest"),
                            "{\"projectId\":\"" + std::string(project_id) + "\"}");
    }
};

TEST_F(AudioManifest, ListsNarratedDocumentsInChapterOrderWithEveryRow) {
    // Orders 2, none and -1; two documents without an order in byte order (B before a).
    add_row({.file_path = "a.md", .paragraph_id = "p2", .sort_order = 2, .status = "pending"});
    // Added after p2 but with the lower sort order, so p1 coming first in the expected text shows
    // that tracks follow sort_order and not insertion.
    add_row({.file_path = "a.md",
             .paragraph_id = "p1",
             .sort_order = 1,
             .audio = "abc.wav",
             .duration = 1.5,
             .pause = 0.25});
    // The stored path points into another folder, yet the manifest gives abc.wav inside the
    // project's audio folder: only the file name of a stored path counts. The row without a sort
    // order and the file shared with a.md are both accepted.
    add_row(
        {.file_path = "B.md", .paragraph_id = "q", .audio = "/old/home/abc.wav", .duration = 2});
    add_row({.file_path = "Part One/chapter-2.md", .paragraph_id = "r", .audio = "r.wav"});
    // No name is stored, so the chapter is called after the file, chapter-2, while order 2 puts it
    // last, behind the documents that fall back to order 0.
    set_chapter("Part One/chapter-2.md", std::nullopt, 2);
    // A row in error keeps its audio path in the track list but does not count as audio. Both rows
    // of this document still add to the total, 3 + 0.5 = 3.5, although hasAudio is false and
    // trackCount is 0.
    add_row({.file_path = "notes/scene.final.md",
             .paragraph_id = "s1",
             .status = "error",
             .audio = "s1.wav",
             .duration = 3});
    add_row({.file_path = "notes/scene.final.md",
             .paragraph_id = "s2",
             .status = "pending",
             .duration = 0.5});
    // The order -1 sorts before the default 0. The derived name drops only the last extension, so
    // scene.final.md becomes scene.final.
    set_chapter("notes/scene.final.md", std::nullopt, -1);
    // A stored empty name stays empty; a rendered row without a file is listed, not counted.
    add_row({.file_path = "named.md", .paragraph_id = "t"});
    // An empty string is a stored name and differs from nullopt, which would have given "named"
    // here.
    set_chapter("named.md", "", std::nullopt);
    // This document has a chapter entry but no narration rows, so it must not appear in the reply.
    set_chapter("metadata-only.md", "Never narrated", 0);

    // Spliced into the expected JSON as it stands, which works as long as the path has no
    // character that JSON escapes.
    const std::string dir = paths::project_audio_dir(PROJECT).string();
    const auto reply = manifest(PROJECT);
    ASSERT_TRUE(reply.ok) << reply.text;
    // The whole reply is compared as text, so key order, the 3.0 form of whole seconds and the
    // absence of optional keys are all pinned. The documents come out as orders -1, 0, 0, 0 and 2,
    // with B.md, a.md and named.md tied and sorted by bytes.
    EXPECT_EQ(
        reply.text,
        "["
        R"({"filePath":"notes/scene.final.md","fileName":"scene.final.md",)"
        R"("chapterName":"scene.final","chapterOrder":-1,"tracks":[)"
        R"({"paragraphId":"s1","audioFilePath":")" +
            dir +
            R"(/s1.wav","durationSecs":3.0,)"
            R"("status":"error"},{"paragraphId":"s2","durationSecs":0.5,"status":"pending"}],)"
            R"("totalDurationSecs":3.5,"hasAudio":false,"trackCount":0},)"
            R"({"filePath":"B.md","fileName":"B.md","chapterName":"B","chapterOrder":0,)"
            R"("tracks":[{"paragraphId":"q","audioFilePath":")" +
            dir +
            R"(/abc.wav",)"
            R"("durationSecs":2.0,"status":"rendered"}],"totalDurationSecs":2.0,)"
            R"("hasAudio":true,"trackCount":1},)"
            R"({"filePath":"a.md","fileName":"a.md","chapterName":"a","chapterOrder":0,)"
            R"("tracks":[{"paragraphId":"p1","audioFilePath":")" +
            dir +
            R"(/abc.wav",)"
            R"("durationSecs":1.5,"pauseAfterSecs":0.25,"status":"rendered"},)"
            R"({"paragraphId":"p2","status":"pending"}],"totalDurationSecs":1.5,)"
            R"("hasAudio":true,"trackCount":1},)"
            R"({"filePath":"named.md","fileName":"named.md","chapterName":"","chapterOrder":0,)"
            R"("tracks":[{"paragraphId":"t","status":"rendered"}],"totalDurationSecs":0.0,)"
            R"("hasAudio":false,"trackCount":0},)"
            R"({"filePath":"Part One/chapter-2.md","fileName":"chapter-2.md",)"
            R"("chapterName":"chapter-2","chapterOrder":2,"tracks":[{"paragraphId":"r",)"
            R"("audioFilePath":")" +
            dir +
            R"(/r.wav","status":"rendered"}],)"
            R"("totalDurationSecs":0.0,"hasAudio":true,"trackCount":1})"
            "]");
}

// A chapter entry alone lists nothing, and the answer is a successful empty array, not a failure.
TEST_F(AudioManifest, AProjectWithoutNarrationListsNothing) {
    set_chapter("a.md", "A", 1);
    const auto reply = manifest(PROJECT);
    ASSERT_TRUE(reply.ok) << reply.text;
    EXPECT_EQ(reply.text, "[]");
}

TEST_F(AudioManifest, FailuresAnswerTheDisplayText) {
    EXPECT_EQ(manifest("nope").text, "Not found: Project database not found for 'nope'");
    // Inserted with plain SQL to put text where a number belongs. SQLite keeps 'long' as text, so
    // the failure comes when the manifest reads the row, not at the insert.
    sql("INSERT INTO paragraph_audio (id, project_id, file_path, paragraph_id, text_hash, status, "
        "duration_secs, created_at, updated_at) VALUES ('x', ?1, 'a.md', 'p', 'h', 'rendered', "
        "'long', 'x', 'x')",
        PROJECT);
    const auto reply = manifest(PROJECT);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.text, "Database error: Invalid column type Text at index: 2");
}

// A document made in the tree, maybe titled by the writer, renamed, then
// narrated under its new name: the dialog's chapter title follows the file
// name unless the writer set one.
struct RenameCase {
    std::string name;
    std::string folder;  // where the document is made; "" for the project's top
    std::optional<std::string> title;
    // May be the document itself or the folder that holds it.
    std::string renamed;   // the path renamed
    std::string new_name;  // its new last component
    std::string narrated;  // the document's path afterwards
    // The chapterName that the manifest must show after the rename.
    std::string chapter;
};

void PrintTo(const RenameCase& row, std::ostream* out) {
    *out << row.name;
}

class RenamedChapter : public AudioManifest, public ::testing::WithParamInterface<RenameCase> {
protected:
    // Registers the runtime before a command runs, since the project commands are called with this
    // managed state.
    void SetUp() override {
        AudioManifest::SetUp();
        m_managed.manage(m_runtime);
    }

    // A failed ASSERT_TRUE leaves only this helper and the test body carries on, so the message
    // names the command that failed first.
    void call_project(std::string_view command, const nlohmann::json& arguments) {
        const auto reply = call_command(command_named(project::command_table(), command),
                                        arguments.dump(), m_managed);
        ASSERT_TRUE(reply.ok) << command << ": " << reply.text;
    }

    // A rename keeps the order of the documents it moves, on the blocking pool.
    std::shared_ptr<Runtime> m_runtime =
        std::make_shared<Runtime>(RuntimeOptions{.async_threads = 1, .blocking_threads = 1});
    // Declared after m_runtime, so it is destroyed before the fixture lets go of the runtime.
    ManagedState m_managed;
};

TEST_P(RenamedChapter, TheDialogShowsTheTitleOfTheNewName) {
    const RenameCase& row = GetParam();
    const std::string made = row.folder.empty() ? "draft.md" : row.folder + "/draft.md";
    // The folder has to be made first because the document names it as its parent.
    if (!row.folder.empty()) {
        call_project("create_tree_node", {{"projectId", PROJECT},
                                          {"parentPath", nullptr},
                                          {"name", row.folder},
                                          {"nodeType", "folder"}});
    }
    call_project(
        "create_tree_node",
        {{"projectId", PROJECT},
         {"parentPath", row.folder.empty() ? nlohmann::json() : nlohmann::json(row.folder)},
         {"name", "draft.md"},
         {"nodeType", "file"}});
    // The title is stored under the old path, so it reaches the manifest only if the rename
    // carries the chapter entry over to the new path.
    if (row.title) {
        call_project("update_chapter_name",
                     {{"projectId", PROJECT}, {"filePath", made}, {"chapterName", *row.title}});
    }
    call_project("update_tree_node",
                 {{"projectId", PROJECT}, {"oldPath", row.renamed}, {"newName", row.new_name}});
    // Narrated only now, under the new path. The document then appears in the manifest whatever
    // the rename did, and the chapter name is the part under test.
    add_row({.file_path = row.narrated, .paragraph_id = "p1", .audio = "p1.wav"});

    const auto reply = manifest(PROJECT);
    ASSERT_TRUE(reply.ok) << reply.text;
    const nlohmann::json files = nlohmann::json::parse(reply.text);
    // Checked with ASSERT because the next lines index the first element.
    ASSERT_EQ(files.size(), 1U) << reply.text;
    EXPECT_EQ(files[0]["filePath"], row.narrated);
    EXPECT_EQ(files[0]["chapterName"], row.chapter);
}

// Untouched titles follow the file: draft.md renamed to final.md shows "final", while "Chapter
// One" survives the same rename. When act1 becomes Act One, the document is still draft.md and
// keeps "draft".
INSTANTIATE_TEST_SUITE_P(
    Cases, RenamedChapter,
    ::testing::Values(RenameCase{"ANameNobodyEdited", "", std::nullopt, "draft.md", "final.md",
                                 "final.md", "final"},
                      RenameCase{"ANameInAFolder", "act1", std::nullopt, "act1/draft.md",
                                 "The Storm.md", "act1/The Storm.md", "The Storm"},
                      RenameCase{"ATitleTheWriterEdited", "", "Chapter One", "draft.md", "final.md",
                                 "final.md", "Chapter One"},
                      // The document keeps its file name; only the folder's changes.
                      RenameCase{"ARenamedFolder", "act1", std::nullopt, "act1", "Act One",
                                 "Act One/draft.md", "draft"}),
    [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace tolvane::export_::audio
