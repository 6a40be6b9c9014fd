// The metadata, handle and reference rows of documents follow them through
// the document tree's renames and deletions.

#include "project/document_rows.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "created_project_fixture.hpp"
#include "project/file_handles.hpp"
#include "project/file_metadata.hpp"
#include "project/file_references.hpp"
#include "project/file_tree.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::project {
namespace {

using namespace std::chrono_literals;

// document() plants rows of several kinds under a path and rows_of() counts them there, so
// ALL_ROWS at one path and 0 at another shows that a move took everything along.
class DocumentRows : public CreatedProjectTest {
protected:
    // A document made through the tree, with a field, a handle and a
    // reference in each direction.
    void document(const std::string& path, const std::string& handle) {
        // Splits at the last slash: "a_/deep/two.md" gives the parent "a_/deep" and the name
        // "two.md", while "draft.md" has no parent.
        const std::size_t slash = path.rfind('/');
        // The view is cut from a string_view over path, which outlives the calls below. Calling
        // path.substr() here would leave a view of a temporary string that is already gone.
        const auto parent =
            slash == std::string::npos
                ? std::nullopt
                : std::optional<std::string_view>(std::string_view(path).substr(0, slash));
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // Tests do not make the folders first, so this call also has to bring missing parents into
        // being.
        auto created = files::create_tree_node(id, parent, name, "file", clock);
        ASSERT_TRUE(created) << created.error().message;
        ASSERT_TRUE(save_metadata_field(id, path, "age", FieldType::Number, std::nullopt, 7.0,
                                        std::nullopt, clock));
        ASSERT_TRUE(save_file_handle(id, path, handle, clock));
        ASSERT_TRUE(save_file_reference(id, path, "elsewhere.md", "link", std::nullopt, clock));
        ASSERT_TRUE(save_file_reference(id, "reader.md", path, "link", std::nullopt, clock));
    }
    std::int64_t rows_of(std::string_view path) {
        // ?1 stands for the same value in all four subqueries, so one bound argument is enough.
        // The handle is counted among the metadata fields, which makes 1 + 2 + 1 + 1 = 5 for a
        // full document.
        return count(
            "SELECT (SELECT COUNT(*) FROM file_metadata WHERE file_path = ?1) + "
            "(SELECT COUNT(*) FROM metadata_fields WHERE file_path = ?1) + "
            "(SELECT COUNT(*) FROM file_references WHERE source_file = ?1) + "
            "(SELECT COUNT(*) FROM file_references WHERE target_file = ?1)",
            path);
    }
    // Everything document() writes: the row, two fields, one reference each way.
    static constexpr std::int64_t ALL_ROWS = 5;
};

TEST_F(DocumentRows, ARenamedDocumentKeepsItsRowsInPlace) {
    document("draft.md", "hero");
    const auto before = get_file_metadata(id, "draft.md").value().value();
    // Without this step a rename that wrongly refreshed updated_at would go unnoticed in the
    // comparison below.
    clock.advance(1s);

    auto renamed = files::update_tree_node(id, "draft.md", "final.md", clock);
    ASSERT_TRUE(renamed) << renamed.error().message;
    EXPECT_EQ(rows_of("draft.md"), 0);
    EXPECT_EQ(rows_of("final.md"), ALL_ROWS);

    const auto after = get_file_metadata(id, "final.md").value().value();
    EXPECT_EQ(after.metadata.created_at, before.metadata.created_at);
    EXPECT_EQ(after.metadata.updated_at, before.metadata.updated_at);
    ASSERT_EQ(after.fields.size(), before.fields.size());
    for (std::size_t i = 0; i < after.fields.size(); ++i) {
        // Equal ids show that the field rows were updated in place and not deleted and inserted
        // again.
        EXPECT_EQ(after.fields[i].id, before.fields[i].id);
        EXPECT_EQ(after.fields[i].file_path, "final.md");
    }
    EXPECT_EQ(get_file_handle(id, "final.md").value(), "hero");
    EXPECT_EQ(count("SELECT COUNT(*) FROM file_metadata WHERE file_path = 'final.md' AND "
                    "chapter_name = 'final'"),
              1)
        << "the chapter name nobody edited follows the file name";
    // The reference from reader.md was stored with the old path as its target, so it too must have
    // been rewritten.
    EXPECT_TRUE(has_incoming_references(id, "final.md").value());
}

// Names that a LIKE prefix would confuse ("_" and "%" are its wildcards, and
// it ignores ASCII case) and names that only start with the folder's name.
TEST_F(DocumentRows, AMovedFolderTakesOnlyTheRowsBelowIt) {
    document("a_/one.md", "one");
    document("a_/deep/two.md", "two");
    document("ab/three.md", "three");
    // Needs a file system that tells upper from lower case; elsewhere this would be the same
    // folder as "a_".
    document("A_/four.md", "four");
    document("a_-old/five.md", "five");
    document("a%/six.md", "six");

    // The pattern 'a_/%' under LIKE would also match "ab/three.md", "A_/four.md" and "a%/six.md",
    // and a bare prefix "a_" would catch "a_-old/five.md". The match has to be exact and end at
    // the slash.
    auto renamed = files::update_tree_node(id, "a_", "b", clock);
    ASSERT_TRUE(renamed) << renamed.error().message;
    EXPECT_EQ(rows_of("b/one.md"), ALL_ROWS);
    EXPECT_EQ(rows_of("b/deep/two.md"), ALL_ROWS);
    EXPECT_EQ(rows_of("a_/one.md"), 0);
    for (const char* untouched : {"ab/three.md", "A_/four.md", "a_-old/five.md", "a%/six.md"}) {
        EXPECT_EQ(rows_of(untouched), ALL_ROWS) << untouched;
    }
    EXPECT_EQ(get_file_handle(id, "b/deep/two.md").value(), "two");
}

TEST_F(DocumentRows, RowsLeftAtTheNewPathByAVanishedDocumentGiveWay) {
    document("draft.md", "hero");
    // A document that was removed outside the application left its rows.
    ASSERT_TRUE(save_metadata_field(id, "final.md", "stale", FieldType::String, "x", std::nullopt,
                                    std::nullopt, clock));
    // Together with the field above, this leaves rows at final.md while no such file exists, so
    // the rename finds the path free in the tree but occupied in the database.
    ASSERT_TRUE(save_file_reference(id, "final.md", "old-target", "link", std::nullopt, clock));

    auto renamed = files::update_tree_node(id, "draft.md", "final.md", clock);
    ASSERT_TRUE(renamed) << renamed.error().message;
    // The exact count shows that the leftovers were replaced and not merged: a surviving stale
    // field or reference would raise it above 5.
    EXPECT_EQ(rows_of("final.md"), ALL_ROWS);
    EXPECT_EQ(count("SELECT COUNT(*) FROM metadata_fields WHERE field_name = 'stale'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM file_references WHERE target_file = 'old-target'"), 0);
}

// A document removed while its rows could not be (a full disk) left them; one
// made later at its path starts with none of them, but other documents'
// references to the path stay.
TEST_F(DocumentRows, ANewDocumentAtAPathClearsTheRowsAVanishedOneLeft) {
    document("draft.md", "hero");
    // Gives the old row a name that differs from the default taken from the file name, so that a
    // reused row can be told from a new one.
    ASSERT_TRUE(db().execute(
        "UPDATE file_metadata SET chapter_name = 'The old chapter' WHERE file_path = ?1",
        "draft.md"));
    // Removing the file directly bypasses the tree, so its rows stay in the database.
    std::filesystem::remove(paths::project_dir(id) / "draft.md");

    auto created = files::create_tree_node(id, std::nullopt, "draft.md", "file", clock);
    ASSERT_TRUE(created) << created.error().message;
    EXPECT_EQ(count("SELECT COUNT(*) FROM file_metadata WHERE file_path = 'draft.md' AND "
                    "chapter_name = 'draft'"),
              1);
    EXPECT_TRUE(get_file_metadata(id, "draft.md").value().value().fields.empty());
    EXPECT_FALSE(get_file_handle(id, "draft.md").value());
    EXPECT_EQ(count("SELECT COUNT(*) FROM file_references WHERE source_file = 'draft.md'"), 0);
    // This reference belongs to reader.md, which still exists, so clearing what the old draft.md
    // left must not touch it.
    EXPECT_TRUE(has_incoming_references(id, "draft.md").value());
}

TEST_F(DocumentRows, ADeletedDocumentTakesItsRowsAlong) {
    document("gone.md", "gone");
    document("kept.md", "kept");
    ASSERT_TRUE(files::delete_tree_node(id, "gone.md"));
    // rows_of() also counts references that point at the path, so the one from reader.md must go
    // too, unlike when a new document is made at an abandoned path.
    EXPECT_EQ(rows_of("gone.md"), 0);
    EXPECT_EQ(rows_of("kept.md"), ALL_ROWS);
    auto handles = get_all_project_handles(id).value();
    ASSERT_EQ(handles.size(), 1u);
    EXPECT_EQ(handles[0].handle, "kept");
}

TEST_F(DocumentRows, ADeletedFolderTakesTheRowsOfEveryDocumentBelowIt) {
    document("notes/a.md", "a");
    document("notes/deep/b.md", "b");
    document("notes2/c.md", "c");
    document("Notes/d.md", "d");
    // "notes2" shares the prefix without the slash, and "Notes" differs only in case; neither may
    // lose rows.
    ASSERT_TRUE(files::delete_tree_node(id, "notes"));
    EXPECT_EQ(rows_of("notes/a.md"), 0);
    EXPECT_EQ(rows_of("notes/deep/b.md"), 0);
    EXPECT_EQ(rows_of("notes2/c.md"), ALL_ROWS);
    EXPECT_EQ(rows_of("Notes/d.md"), ALL_ROWS);
}

TEST_F(DocumentRows, AFailedMoveChangesNothing) {
    document("draft.md", "hero");
    // The reference from reader.md has draft.md as its target, so the move has to update that
    // column and runs into the trigger.
    ASSERT_TRUE(
        db().exec("CREATE TRIGGER refuse_move BEFORE UPDATE OF target_file ON file_references "
                  "BEGIN SELECT RAISE(ABORT, 'references are locked'); END"));
    // Calls the row move by itself, without the tree, so only the database is involved in the
    // failure.
    auto moved = move_document_rows(id, "draft.md", "final.md");
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().display(), "Database error: references are locked");
    // Rows already moved in other tables when the trigger refuses must return to the old path, so
    // the move has to succeed or fail as one transaction.
    EXPECT_EQ(rows_of("draft.md"), ALL_ROWS);
    EXPECT_EQ(rows_of("final.md"), 0);
}

}  // namespace
}  // namespace tolvane::project
