#include "project/project_db.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "infra/paths.hpp"
#include "support/bare_project.hpp"
#include "support/scoped_env.hpp"
#include "support/sql_texts.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::project {
namespace {

namespace fs = std::filesystem;
using testing::column_texts;
using testing::ScopedEnv;
using testing::TempDir;

// Column names of every table of a new database, in their physical order:
// the create statement's columns, then the added ones in script order.
const std::map<std::string, std::vector<std::string>>& expected_tables() {
    // The order within each list matters for a new database, which is compared list against list.
    // ALTER TABLE appends its column, so a column added by script belongs at the end of its list,
    // as the image_default ones after updated_at do.
    static const std::map<std::string, std::vector<std::string>> tables = {
        {"project_ui_state",
         {"project_id", "last_selected_file_path", "expanded_folder_paths", "scroll_position",
          "updated_at"}},
        {"project_settings",
         {"project_id",
          "description",
          "genre",
          "target_word_count",
          "project_type",
          "template",
          "ai_model",
          "ai_style",
          "enable_auto_suggestions",
          "enable_tts",
          "enable_image_gen",
          "enable_audio_enhancement",
          "editor_page_width",
          "created_at",
          "updated_at",
          "image_default_positive",
          "image_default_negative",
          "image_default_aspect_ratio",
          "image_default_cfg_scale",
          "image_default_steps",
          "image_default_style"}},
        {"metadata_templates",
         {"id", "project_id", "name", "description", "created_at", "updated_at"}},
        {"template_fields",
         {"id", "template_id", "field_name", "field_type", "default_value", "sort_order",
          "created_at"}},
        {"file_metadata",
         {"file_path", "project_id", "template_id", "created_at", "updated_at", "chapter_name",
          "chapter_order"}},
        {"metadata_fields",
         {"id", "project_id", "file_path", "field_name", "field_type", "value_text", "value_number",
          "value_json", "created_at", "updated_at"}},
        {"file_references",
         {"id", "project_id", "source_file", "target_file", "reference_type", "context",
          "created_at", "updated_at"}},
        {"writing_sessions", {"file_path", "date", "words_added", "created_at"}},
    };
    return tables;
}

const std::set<std::string>& expected_indexes() {
    // Holds only the indexes created by name. The ones SQLite makes for primary keys are called
    // sqlite_autoindex_ and so on, and the query that is compared with this set filters them out.
    static const std::set<std::string> indexes = {
        "idx_template_fields_template_id", "idx_metadata_fields_file",
        "idx_file_references_source",      "idx_file_references_target",
        "idx_writing_sessions_date",
    };
    return indexes;
}

// Reads the first column of the first row. A statement that cannot be prepared records a failure
// and gives -1, which equals none of the values the tests expect (5000, 1 and 0). ADD_FAILURE with
// a return stands in for ASSERT, which gtest allows only in functions returning void.
std::int64_t single_int(sqlite::Connection& db, std::string_view sql) {
    auto statement = db.prepare(sql);
    if (!statement) {
        ADD_FAILURE() << statement.error().message;
        return -1;
    }
    auto step = statement->step();
    EXPECT_TRUE(step && *step == sqlite::Step::Row);
    return statement->column_int64(0);
}

// Every entry under a folder, to show that an operation created nothing.
std::set<std::string> tree_of(const fs::path& root) {
    // Collects files and folders by their path relative to the root. Contents and sizes are not
    // looked at, so two equal sets show that nothing was added or removed, not that no file was
    // written to.
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        entries.insert(fs::relative(entry.path(), root).string());
    }
    return entries;
}

class ProjectDb : public ::testing::Test {
protected:
    // A project folder with only its project.json; the tests decide what else its .studio holds.
    std::string make_project_folder(const std::string& id = "p1") {
        testing::make_bare_project(id);
        return id;
    }
    // Opens the file without the schema work of open_project_db, so the database holds just what
    // the test puts in it.
    sqlite::Connection raw_connection(const std::string& id) {
        // SQLite creates a missing database file but not a missing folder, so the folder has to
        // come first.
        fs::create_directories(paths::project_studio_dir(id));
        auto db = sqlite::Connection::open(paths::project_db_path(id));
        EXPECT_TRUE(db);
        return std::move(*db);
    }
    // For tests that need the opening to succeed. Those that expect a refusal, or make the opening
    // itself their subject, call open_project_db directly.
    sqlite::Connection open(const std::string& id) {
        auto db = open_project_db(id);
        EXPECT_TRUE(db) << db.error().display();
        return std::move(*db);
    }

    // Members are built in the order they are declared: the folder must exist before m_env puts
    // its path into the environment, and m_env is destroyed first, while m_data is still there.
    TempDir m_data;
    ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
};

TEST_F(ProjectDb, NewDatabaseHoldsEveryTableColumnAndIndex) {
    const std::string id = make_project_folder();
    ASSERT_TRUE(init_project_db(id));
    EXPECT_TRUE(fs::is_regular_file(paths::project_db_path(id)));

    auto db = open(id);
    const auto tables = column_texts(
        db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    EXPECT_EQ(tables.size(), 8u);
    for (const auto& [table, columns] : expected_tables()) {
        EXPECT_EQ(column_texts(db, "SELECT name FROM pragma_table_info(?1)", table), columns)
            << table;
    }
    const auto indexes = column_texts(
        db, "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'");
    EXPECT_EQ(std::set<std::string>(indexes.begin(), indexes.end()), expected_indexes());
}

TEST_F(ProjectDb, SecondPassChangesNothing) {
    const std::string id = make_project_folder();
    ASSERT_TRUE(init_project_db(id));
    // Automatic indexes have a NULL sql, and joining NULL with || would turn their whole row into
    // NULL, hence the ifnull. Ordering by rowid keeps the entries in stored order, so a table
    // dropped and made again is likely to show as a difference.
    const std::string dump_sql =
        "SELECT type || ' ' || name || ' ' || ifnull(sql, '') "
        "FROM sqlite_master ORDER BY rowid";
    // The lambda closes its connection before the second pass starts. It uses a raw connection so
    // that the first dump shows the work of init_project_db alone.
    auto before = [&] {
        auto db = raw_connection(id);
        return column_texts(db, dump_sql);
    }();
    ASSERT_TRUE(init_project_db(id));
    // An opening applies missing schema changes too, as OldDatabaseGainsMissingColumns shows, so
    // the second dump covers both another init and an opening.
    auto db = open(id);
    EXPECT_EQ(column_texts(db, dump_sql), before);
}

TEST_F(ProjectDb, ConnectionsUseWalBusyTimeoutAndForeignKeys) {
    const std::string id = make_project_folder();
    ASSERT_TRUE(init_project_db(id));
    auto db = open(id);
    EXPECT_EQ(column_texts(db, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    // The timeout is in milliseconds, so a locked database is waited for up to five seconds. It
    // and foreign_keys belong to the connection and are not stored in the file, unlike WAL mode,
    // so every opening has to set them again.
    EXPECT_EQ(single_int(db, "PRAGMA busy_timeout"), 5000);
    EXPECT_EQ(single_int(db, "PRAGMA foreign_keys"), 1);

    ASSERT_TRUE(
        db.exec("INSERT INTO metadata_templates (id, project_id, name, created_at, updated_at) "
                "VALUES ('t1', 'p1', 'Scene', 'x', 'x');"
                "INSERT INTO template_fields (id, template_id, field_name, field_type, created_at) "
                "VALUES ('f1', 't1', 'Mood', 'text', 'x'), ('f2', 't1', 'Place', 'text', 'x');"));
    // Shows the foreign keys at work and not merely switched on: deleting the one template must
    // take its two fields with it, bringing the count from 2 to 0.
    ASSERT_TRUE(db.exec("DELETE FROM metadata_templates WHERE id = 't1'"));
    EXPECT_EQ(single_int(db, "SELECT count(*) FROM template_fields"), 0);
}

// Another connection in the middle of a read (the sidecar's, say) must not
// hold up the first opening of a new project's database.
TEST_F(ProjectDb, FirstOpeningGoesAheadWhileAnotherConnectionReads) {
    const std::string id = make_project_folder();
    ASSERT_TRUE(init_project_db(id));
    auto reader = raw_connection(id);
    // BEGIN alone takes no lock; the SELECT that follows starts the read. Inside the transaction
    // that read stays open after its statement ends, until the COMMIT at the end of the test, so
    // the opening below really overlaps it.
    ASSERT_TRUE(reader.exec("BEGIN"));
    EXPECT_EQ(column_texts(reader, "SELECT count(*) FROM project_settings"),
              std::vector<std::string>{"0"});

    auto db = open_project_db(id);
    ASSERT_TRUE(db) << db.error().display();
    // Switching a file from a rollback journal to WAL needs an exclusive lock, which the open read
    // denies. The answer can be wal here only because init_project_db had already left the file in
    // that mode.
    EXPECT_EQ(column_texts(*db, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    ASSERT_TRUE(reader.exec("COMMIT"));
}

TEST_F(ProjectDb, MissingDatabaseIsNotFoundAndCreatesNothing) {
    make_project_folder("bare");
    make_project_folder("studio_only");
    fs::create_directories(paths::project_studio_dir("studio_only"));
    // Taken after both projects are set up, so that only what the openings do can make a
    // difference.
    const auto before = tree_of(m_data.path());

    // The last four ids would lead to other folders if they were joined to a path unchecked. They
    // get the same answer as an unknown project, with the id quoted as it was given.
    for (const std::string id : {"bare", "studio_only", "absent", "", ".", "..", "a/b"}) {
        auto db = open_project_db(id);
        ASSERT_FALSE(db) << id;
        EXPECT_EQ(db.error().kind(), AppErrorKind::NotFound);
        EXPECT_EQ(db.error().display(), "Not found: Project database not found for '" + id + "'");
    }
    // SQLite by default creates the file it is asked to open, so an opening that did not look for
    // the database first would leave a new entry here.
    EXPECT_EQ(tree_of(m_data.path()), before);
}

TEST_F(ProjectDb, InitRefusesAProjectWithoutFolder) {
    for (const std::string id : {"absent", "..", ""}) {
        auto done = init_project_db(id);
        ASSERT_FALSE(done) << id;
        EXPECT_EQ(done.error().display(), "Not found: Project '" + id + "' not found");
    }
    // No project is made in this test, so the data folder starts empty and needs no snapshot to
    // compare with.
    EXPECT_TRUE(fs::is_empty(m_data.path()));
}

// A database made before several columns existed: the opening adds them, with
// their defaults for the rows already there.
TEST_F(ProjectDb, OldDatabaseGainsMissingColumns) {
    const std::string id = make_project_folder();
    {
        // The inner scope closes this connection before the opening, so the old table is fully
        // written and no lock is left on it.
        auto db = raw_connection(id);
        ASSERT_TRUE(db.exec(R"sql(
            CREATE TABLE project_settings (
                project_id TEXT PRIMARY KEY, description TEXT, genre TEXT,
                target_word_count INTEGER, project_type TEXT, template TEXT, ai_model TEXT,
                ai_style TEXT, enable_auto_suggestions INTEGER DEFAULT 1,
                enable_tts INTEGER DEFAULT 0, enable_image_gen INTEGER DEFAULT 0,
                created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
            INSERT INTO project_settings (project_id, created_at, updated_at) VALUES ('p1', 'a', 'b');
        )sql"));
    }
    // init_project_db is not called here: the opening by itself has to bring the old table up to
    // date.
    auto db = open(id);

    // Reads the eight columns the old table lacked as one string. A NULL in any of them would make
    // the whole result NULL, so the match also proves that the existing row got a value in each.
    EXPECT_EQ(column_texts(db,
                           "SELECT editor_page_width || '|' || enable_audio_enhancement || '|' || "
                           "image_default_positive || '|' || image_default_negative || '|' || "
                           "image_default_aspect_ratio || '|' || image_default_cfg_scale || '|' || "
                           "image_default_steps || '|' || image_default_style "
                           "FROM project_settings"),
              std::vector<std::string>{
                  "full|1||face, portrait, closeup, photo, photograph, realistic, 3d render, ugly, "
                  "deformed, disfigured, blurry, low quality, bad anatomy, watermark, text, "
                  "signature, cropped|landscape|7.5|25|fantasy concept art"});
    // The full set of columns, whatever their physical order.
    auto columns = column_texts(db, "SELECT name FROM pragma_table_info('project_settings')");
    // Compared as sets because the orders differ: enable_audio_enhancement and editor_page_width
    // stand before created_at in a new database, but are appended after updated_at in this one.
    const auto& expected = expected_tables().at("project_settings");
    EXPECT_EQ(std::set<std::string>(columns.begin(), columns.end()),
              std::set<std::string>(expected.begin(), expected.end()));
}

// The name becomes part of the gtest case name, so it is limited to letters, digits and
// underscores. The error is the full displayed text, SQLite's own message behind the "Database
// error: " prefix.
struct BrokenSchemaCase {
    const char* name;
    const char* fixture;  // run on the database before it is opened
    const char* error;
};

// Adds WithParamInterface to the existing fixture; TestWithParam would bring in a second
// ::testing::Test base.
class BrokenSchema : public ProjectDb, public ::testing::WithParamInterface<BrokenSchemaCase> {};

// A create statement or an added column that fails for any reason but the
// column existing already fails the opening; what ran before it stays.
TEST_P(BrokenSchema, FailsTheOpening) {
    const std::string id = make_project_folder();
    {
        auto db = raw_connection(id);
        ASSERT_TRUE(db.exec(GetParam().fixture));
    }
    auto db = open_project_db(id);
    ASSERT_FALSE(db);
    EXPECT_EQ(db.error().display(), GetParam().error);

    // Looks through a raw connection, because open_project_db would run the failing schema work
    // again. After the failed opening nothing named project_ui_state may exist.
    auto raw = raw_connection(id);
    EXPECT_EQ(column_texts(raw, "SELECT name FROM sqlite_master WHERE name = 'project_ui_state'"),
              std::vector<std::string>{});
}

// Each case puts a view where a table belongs. The errors show that the create statement lets the
// view pass and that the failure comes at the next step needing a real table: the index in one
// case, the added column in the other.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSchema,
    ::testing::Values(
        // template_fields is indexed right after its create statement.
        BrokenSchemaCase{"index_on_a_view",
                         "CREATE VIEW template_fields AS SELECT 1 AS template_id",
                         "Database error: views may not be indexed"},
        // project_settings gets editor_page_width before any index.
        BrokenSchemaCase{"column_on_a_view",
                         "CREATE VIEW project_settings AS SELECT 1 AS project_id",
                         "Database error: Cannot add a column to a view"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ProjectDb, EnsureWritingSessionsTable) {
    const std::string id = make_project_folder();
    auto bare = raw_connection(id);
    // Runs on a database without any other table, so the function must not depend on the rest of
    // the schema. The second call must succeed as well and add nothing.
    ASSERT_TRUE(ensure_writing_sessions_table(bare));
    ASSERT_TRUE(ensure_writing_sessions_table(bare));
    // Lists the whole schema, including the index SQLite makes for the table's key. The extra
    // parentheses around the vector keep the preprocessor from splitting the macro's arguments at
    // the commas between the braces.
    EXPECT_EQ(
        column_texts(bare, "SELECT name FROM sqlite_master ORDER BY name"),
        (std::vector<std::string>{"idx_writing_sessions_date",
                                  "sqlite_autoindex_writing_sessions_1", "writing_sessions"}));
}

}  // namespace
}  // namespace tolvane::project
