/*
 * Pins how the state of a project's file tree is saved, read and cleared. It is one row per
 * project in the project_ui_state table of the project's own database. The tests save through
 * save_tree_state, then compare the raw columns from stored_row with what get_tree_state answers.
 * A value that is not given is NULL in the row and missing from the JSON, and the time of a save
 * comes from the clock passed in, which makes exact texts possible.
 */
#include "project/tree_ui_state.hpp"

#include <gtest/gtest.h>

#include "file_store_fixture.hpp"
#include "infra/json/codec.hpp"
#include "infra/sqlite.hpp"

namespace tolvane::project {
namespace {

using files::FileStoreTest;
using namespace std::chrono_literals;

class TreeUiState : public FileStoreTest {
protected:
    // The stored columns, NULLs as "NULL".
    std::vector<std::string> stored_row() {
        // Opens the database anew, so the values come from what was stored and not from what the
        // save returned.
        auto db = open_project_db(id);
        EXPECT_TRUE(db);
        // The last column counts the rows of the whole table. A "1" there shows that a second save
        // replaced the row instead of adding another.
        auto select = db->prepare(
            "SELECT last_selected_file_path, expanded_folder_paths, scroll_position, "
            "(SELECT COUNT(*) FROM project_ui_state) FROM project_ui_state WHERE project_id = ?1");
        EXPECT_TRUE(select->bind(1, id));
        // With no row saved the result is empty, so a test that picks a column by index needs a
        // save before it.
        if (select->step() != sqlite::Step::Row) return {};
        std::vector<std::string> row;
        for (int column = 0; column < 4; ++column) {
            row.push_back(select->is_null(column) ? "NULL" : select->column_text(column));
        }
        return row;
    }

    // Starts at midnight UTC and moves only when a test advances it, so 90 seconds later the saved
    // time reads 00:01:30.
    ManualClock m_clock{Clock::WallTime{std::chrono::sys_days{std::chrono::year{2025} / 3 / 1}}};
};

TEST_F(TreeUiState, NothingSavedAnswersNullAgainAfterClear) {
    auto none = get_tree_state(id);
    ASSERT_TRUE(none) << none.error().display();
    // There are two layers: the outer result says that the read worked, the inner optional whether
    // anything was saved. Nothing saved is not an error.
    EXPECT_FALSE(*none);

    ASSERT_TRUE(save_tree_state(id, "a.md", std::nullopt, 3, m_clock));
    ASSERT_TRUE(clear_tree_state(id));
    EXPECT_FALSE(*get_tree_state(id));
    EXPECT_TRUE(clear_tree_state(id)) << "clearing nothing is success";
}

TEST_F(TreeUiState, SavedValuesReadBackAndAbsentOnesAreOmitted) {
    // The scroll position 0 is a value like any other: it is stored as "0" and appears in the
    // JSON, unlike one that is not given.
    auto saved = save_tree_state(id, "act1/one.md", std::vector<std::string>{"act1", "act1/deep"},
                                 0, m_clock);
    ASSERT_TRUE(saved) << saved.error().display();
    EXPECT_EQ(stored_row(),
              (std::vector<std::string>{"act1/one.md", R"(["act1","act1/deep"])", "0", "1"}));
    EXPECT_EQ(json::to_text(*saved),
              R"({"project_id":"p1","last_selected_file_path":"act1/one.md",)"
              R"("expanded_folder_paths":["act1","act1/deep"],"scroll_position":0,)"
              R"("updated_at":"2025-03-01T00:00:00+00:00"})");

    auto read = get_tree_state(id);
    ASSERT_TRUE(read && *read) << read.error().display();
    EXPECT_EQ(json::to_text(**read), json::to_text(*saved));
}

TEST_F(TreeUiState, ASaveReplacesTheWholeRow) {
    ASSERT_TRUE(save_tree_state(id, "a.md", std::vector<std::string>{"x"}, 40, m_clock));
    m_clock.advance(90s);
    // Leaving a value out does not keep the earlier one. All three columns become NULL, and the
    // JSON is left with the project and the new time.
    auto saved = save_tree_state(id, std::nullopt, std::nullopt, std::nullopt, m_clock);
    ASSERT_TRUE(saved);
    EXPECT_EQ(stored_row(), (std::vector<std::string>{"NULL", "NULL", "NULL", "1"}));
    auto read = get_tree_state(id);
    ASSERT_TRUE(read && *read);
    EXPECT_EQ(json::to_text(**read),
              R"({"project_id":"p1","updated_at":"2025-03-01T00:01:30+00:00"})");
}

// An empty list and no list are different states: the first is stored as "[]" and reads back as
// present, the second is NULL.
TEST_F(TreeUiState, EmptyFolderListIsPresent) {
    ASSERT_TRUE(
        save_tree_state(id, std::nullopt, std::vector<std::string>{}, std::nullopt, m_clock));
    EXPECT_EQ(stored_row()[1], "[]");
    auto read = get_tree_state(id);
    ASSERT_TRUE(read && *read);
    ASSERT_TRUE((*read)->expanded_folder_paths);
    EXPECT_TRUE((*read)->expanded_folder_paths->empty());
}

TEST_F(TreeUiState, UnreadableFolderListIsDroppedQuietly) {
    // The three texts fail in different ways: one is not JSON, one is an object and not a list,
    // and one is a list of numbers instead of strings.
    for (const char* stored : {"not json", R"({"a":1})", "[1,2]"}) {
        auto db = open_project_db(id);
        // Written by SQL, since save_tree_state takes a list of strings and could not store such
        // texts. REPLACE lets the loop reuse the project's single row, and scroll_position is left
        // out so that the column's default applies.
        ASSERT_TRUE(db->execute(
            "INSERT OR REPLACE INTO project_ui_state (project_id, last_selected_file_path, "
            "expanded_folder_paths, updated_at) VALUES (?1, 'kept.md', ?2, 't')",
            id, stored));
        auto read = get_tree_state(id);
        ASSERT_TRUE(read && *read) << stored;
        // Only the list is lost. The read still succeeds, and the other columns of the row come
        // through.
        EXPECT_FALSE((*read)->expanded_folder_paths) << stored;
        EXPECT_EQ((*read)->last_selected_file_path, "kept.md");
        EXPECT_EQ((*read)->scroll_position, 0) << "the column default of a row written elsewhere";
    }
}

// Reading, saving and clearing all fail alike when there is no project database, both for an
// unknown id and for "..", which is no project.
TEST_F(TreeUiState, MissingDatabaseIsNotFound) {
    for (const char* project : {"ghost", ".."}) {
        auto read = get_tree_state(project);
        ASSERT_FALSE(read);
        EXPECT_TRUE(read.error().display().starts_with("Not found: ")) << read.error().display();
        auto saved = save_tree_state(project, std::nullopt, std::nullopt, std::nullopt, m_clock);
        ASSERT_FALSE(saved);
        EXPECT_TRUE(saved.error().display().starts_with("Not found: ")) << saved.error().display();
        EXPECT_TRUE(clear_tree_state(project).error().display().starts_with("Not found: "));
    }
    // A failed save must not create the project's folder as a side effect, or the unknown id would
    // leave something behind on disk.
    EXPECT_FALSE(std::filesystem::exists(paths::project_dir("ghost")));
}

}  // namespace
}  // namespace tolvane::project
