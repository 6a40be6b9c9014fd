/*
 * Checks when the project store runs its registered steps and what those steps find on disk and in
 * the database at that moment. The recording steps write through global pointers, which the
 * fixture aims at its own vectors before each test and clears afterwards. Tests then trigger a
 * deletion, a save or a bare announcement and compare the recordings with the expected order.
 */
#include "project/hooks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "file_store_fixture.hpp"
#include "project/file_tree.hpp"
#include "project/project_settings.hpp"
#include "project/projects.hpp"

namespace tolvane::project {
namespace {

namespace fs = std::filesystem;
using files::delete_tree_node;

// What a step saw of the store at the moment it ran.
struct Seen {
    RemovalScope scope = RemovalScope::Documents;
    std::vector<std::string> file_paths;
    bool files_present = false;      // any announced document still on disk
    std::int64_t metadata_rows = 0;  // file_metadata rows of the project
    bool database_present = false;
    // Filled only by the settings step; it stays empty when the settings cannot be loaded, are not
    // stored or have no genre.
    std::optional<std::string> stored_genre;
};

// Steps are plain functions, so the recording goes to the one running test.
std::vector<Seen>* g_seen = nullptr;
// Names of the plain marker steps in the order they ran.
std::vector<std::string>* g_order = nullptr;

// Returns -1 when the database cannot be read, so a failure is never mistaken for a table without
// rows.
std::int64_t metadata_rows(std::string_view project_id) {
    auto db = open_project_db(project_id);
    if (!db) return -1;
    auto select = db->prepare("SELECT COUNT(*) FROM file_metadata");
    if (!select || select->step() != sqlite::Step::Row) return -1;
    return select->column_int64(0);
}

void record_removal(const DocumentsRemoved& removed) {
    if (!g_seen) return;
    Seen seen{.scope = removed.scope,
              .file_paths = {removed.file_paths.begin(), removed.file_paths.end()},
              .database_present = fs::exists(paths::project_db_path(removed.project_id))};
    // Sorted so that tests do not depend on the order in which a folder's documents are announced.
    std::ranges::sort(seen.file_paths);
    for (const std::string& path : seen.file_paths) {
        if (fs::exists(paths::project_dir(removed.project_id) / path)) seen.files_present = true;
    }
    seen.metadata_rows = metadata_rows(removed.project_id);
    g_seen->push_back(std::move(seen));
}

// Loads the settings back from the store instead of recording the value passed in; that is what
// proves the row was written before the announcement.
void record_settings(const ProjectSettings& saved) {
    if (!g_seen) return;
    auto stored = load_project_settings(saved.project_id);
    g_seen->push_back(
        {.stored_genre = stored && *stored ? (*stored)->genre : std::optional<std::string>()});
}

void first_step(const ProjectSettings&) {
    if (g_order) g_order->push_back("first");
}
void second_step(const ProjectSettings&) {
    if (g_order) g_order->push_back("second");
}
// Kept for the racing test alone. Had another test in the same process registered it earlier, the
// threads would no longer compete to add it first.
void raced_step(const ProjectSettings&) {
    if (g_order) g_order->push_back("raced");
}

class StoreHooks : public files::FileStoreTest {
protected:
    void SetUp() override {
        FileStoreTest::SetUp();
        add_documents_removed_step(&record_removal);
        add_settings_saved_step(&record_settings);
        // Set only after the base SetUp has built the project, so nothing from the set-up is
        // recorded.
        g_seen = &m_seen;
        g_order = &m_order;
    }
    // The vectors die with the fixture while the steps can still be called, so the pointers must
    // be cleared first.
    void TearDown() override {
        g_seen = nullptr;
        g_order = nullptr;
    }
    void add_document(const std::string& path) {
        write(path, "text");
        auto db = open_project_db(id);
        ASSERT_TRUE(db);
        ASSERT_TRUE(
            db->execute("INSERT INTO file_metadata (project_id, file_path, created_at, updated_at) "
                        "VALUES (?1, ?2, 't', 't')",
                        id, path));
    }

    std::vector<Seen> m_seen;
    std::vector<std::string> m_order;
};

TEST_F(StoreHooks, StepsRunOnceEachInTheOrderTheyWereAdded) {
    add_settings_saved_step(&first_step);
    add_settings_saved_step(&second_step);
    // Adding a step again neither runs it twice nor moves it behind the second one.
    add_settings_saved_step(&first_step);
    announce_settings_saved(ProjectSettings{.project_id = id});
    EXPECT_EQ(m_order, (std::vector<std::string>{"first", "second"}));
}

TEST_F(StoreHooks, RegistrationsRacingEachOtherAddTheStepOnce) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([] { add_settings_saved_step(&raced_step); });
    for (std::thread& thread : threads) thread.join();
    announce_settings_saved(ProjectSettings{.project_id = id});
    // Counts only its own entry, since marker steps added by other tests may run too.
    EXPECT_EQ(std::ranges::count(m_order, "raced"), 1);
}

// The first deletion sees 3 rows, because its own two are still there. The second sees 1, which
// shows that those two went after the first announcement; at the end 0 remain.
TEST_F(StoreHooks, ATreeDeletionAnnouncesItsDocumentsAfterTheFilesAndBeforeTheRows) {
    add_document("x/one.md");
    add_document("x/sub/two.md");
    add_document("keep.md");
    ASSERT_TRUE(delete_tree_node(id, "x"));
    ASSERT_TRUE(delete_tree_node(id, "keep.md"));

    ASSERT_EQ(m_seen.size(), 2u);
    EXPECT_EQ(m_seen[0].scope, RemovalScope::Documents);
    EXPECT_EQ(m_seen[0].file_paths, (std::vector<std::string>{"x/one.md", "x/sub/two.md"}));
    EXPECT_FALSE(m_seen[0].files_present);
    EXPECT_EQ(m_seen[0].metadata_rows, 3);
    EXPECT_EQ(m_seen[1].file_paths, std::vector<std::string>{"keep.md"});
    EXPECT_EQ(m_seen[1].metadata_rows, 1);
    EXPECT_EQ(metadata_rows(id), 0);
}

TEST_F(StoreHooks, AFolderWithoutDocumentsAnnouncesNothing) {
    fs::create_directories(at("empty/inner"));
    ASSERT_TRUE(delete_tree_node(id, "empty"));
    EXPECT_TRUE(m_seen.empty());
}

// For a whole project the list of paths is empty, so a step must go by the scope and not take an
// empty list to mean nothing was removed.
TEST_F(StoreHooks, AProjectDeletionAnnouncesTheWholeProjectWhileItsDatabaseIsThere) {
    add_document("one.md");
    ASSERT_TRUE(delete_project(id));
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].scope, RemovalScope::WholeProject);
    EXPECT_TRUE(m_seen[0].file_paths.empty());
    EXPECT_TRUE(m_seen[0].database_present);
    EXPECT_FALSE(fs::exists(project()));
}

TEST_F(StoreHooks, ASettingsSaveAnnouncesAfterTheRowIsStored) {
    ASSERT_TRUE(save_project_settings({.project_id = id, .genre = "noir"}));
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].stored_genre, "noir");
}

// One call names an unknown project, the other a missing document; both fail before any step runs.
TEST_F(StoreHooks, AFailedSaveAnnouncesNothing) {
    EXPECT_FALSE(save_project_settings({.project_id = "absent"}));
    EXPECT_FALSE(delete_tree_node(id, "missing.md"));
    EXPECT_TRUE(m_seen.empty());
}

}  // namespace
}  // namespace tolvane::project
