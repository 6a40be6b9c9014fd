#include "storyboard/schema.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "infra/paths.hpp"
#include "project/project_db.hpp"
#include "storyboard/storyboard_db.hpp"
#include "support/bare_project.hpp"
#include "support/scoped_env.hpp"
#include "support/sql_texts.hpp"
#include "support/temp_dir.hpp"
#include "support/two_at_once.hpp"

namespace tolvane::storyboard {
namespace {

namespace fs = std::filesystem;
using testing::column_texts;
using testing::ScopedEnv;
using testing::TempDir;

// Column names of every storyboard table of a new database, in their physical
// order: the create statement's columns, then the added ones in script order.
const std::map<std::string, std::vector<std::string>>& expected_tables() {
    // Built on the first call and shared afterwards. The order of the names inside each vector
    // matters to the first-opening test, which compares whole vectors; the test of old tables
    // compares them as sets.
    static const std::map<std::string, std::vector<std::string>> tables = {
        {"chapter_scenes",
         {"id",
          "project_id",
          "file_path",
          "chapter_hash",
          "scene_index",
          "scene_title",
          "subscene_index",
          "subscene_summary",
          "start_paragraph_id",
          "end_paragraph_id",
          "visual_elements",
          "flux_prompt",
          "negative_prompt",
          "aspect_ratio",
          "cfg_scale",
          "steps",
          "seed",
          "created_at",
          "updated_at",
          "scene_context"}},
        {"scene_images",
         {"id", "chapter_scene_id", "project_id", "file_path", "status", "image_path", "file_size",
          "width", "height", "flux_prompt_used", "negative_prompt_used", "cfg_scale_used",
          "steps_used", "seed_used", "error_message", "rendered_at", "created_at", "updated_at"}},
        {"storyboard_settings",
         {"id", "project_id", "visual_style", "chapter_mood_default", "aspect_ratio_default",
          "style_suffix", "created_at", "updated_at"}},
        {"project_characters",
         {"id", "project_id", "name", "visual_description", "created_at", "updated_at"}},
        {"chapter_storyboard_meta",
         {"id", "project_id", "chapter_path", "chapter_mood", "wizard_completed", "created_at",
          "updated_at"}},
        {"assets",
         {"id", "project_id", "asset_type", "current_version_id", "created_at", "updated_at",
          "schema_version", "category_id"}},
        {"asset_versions",
         {"id", "asset_id", "version_number", "name", "description", "visual_reference_prompt",
          "tags", "lora_binding", "change_note", "supersedes_version_id", "created_at",
          "schema_version", "template_enabled", "template_fields", "label", "shot_prompt",
          "promptkit_json"}},
        {"asset_categories",
         {"id", "project_id", "label", "icon_key", "base_kind", "is_builtin", "sort_order",
          "created_at", "updated_at", "schema_version"}},
        {"asset_reference_images",
         {"id",
          "asset_version_id",
          "project_id",
          "status",
          "image_path",
          "label",
          "starred",
          "locked",
          "uploaded_by_user",
          "prompt_used",
          "negative_prompt_used",
          "seed_used",
          "width",
          "height",
          "file_size",
          "style_lora",
          "style_lora_strength",
          "subject_lora",
          "subject_lora_strength",
          "source_image_id",
          "source_image_path",
          "source_strength",
          "error_message",
          "created_at",
          "rendered_at",
          "schema_version",
          "backend",
          "workflow_id",
          "workflow_hash",
          "comfy_prompt_id"}},
        {"storyboard_shots",
         {"id",
          "project_id",
          "file_path",
          "start_paragraph_id",
          "end_paragraph_id",
          "title",
          "beat_description",
          "framing",
          "style_asset_version_id",
          "subject_asset_version_id",
          "chosen_generation_id",
          "status",
          "sort_order",
          "created_at",
          "updated_at",
          "subject_reference_image_id",
          "location_asset_version_id",
          "location_reference_image_id",
          "prompt_text",
          "style_id",
          "promptkit_mode",
          "promptkit_shot",
          "camera_height",
          "subject_placement",
          "subject_pose",
          "subject_scale",
          "anchor_position",
          "chosen_video_generation_id",
          "pair_split_secs"}},
        {"storyboard_shot_items",
         {"id", "shot_id", "asset_id", "asset_version_id", "reference_image_id", "role",
          "sort_order", "created_at", "placement", "pose"}},
        {"storyboard_shot_generations",
         {"id",
          "shot_id",
          "project_id",
          "status",
          "image_path",
          "prompt_used",
          "negative_prompt_used",
          "seed_used",
          "width",
          "height",
          "file_size",
          "style_lora",
          "style_lora_strength",
          "source_image_id",
          "source_image_path",
          "source_strength",
          "refs_used",
          "steps_used",
          "error_message",
          "created_at",
          "rendered_at",
          "schema_version",
          "backend",
          "workflow_id",
          "workflow_hash",
          "comfy_prompt_id"}},
        {"storyboard_shot_video_generations",
         {"id",
          "shot_id",
          "project_id",
          "status",
          "video_path",
          "poster_path",
          "prompt_used",
          "seed_used",
          "width",
          "height",
          "frames",
          "fps",
          "duration_secs",
          "has_audio",
          "first_frame_generation_id",
          "last_frame_generation_id",
          "refs_used",
          "steps_used",
          "file_size",
          "error_message",
          "backend",
          "workflow_id",
          "workflow_hash",
          "created_at",
          "rendered_at",
          "schema_version",
          "comfy_prompt_id"}},
    };
    return tables;
}

// Names only: an index that keeps its name but covers other columns would still pass the checks
// that use this list.
const std::set<std::string>& expected_indexes() {
    static const std::set<std::string> indexes = {
        "idx_chapter_scenes_file",
        "idx_scene_images_scene",
        "idx_scene_images_file",
        "idx_project_characters_project",
        "idx_assets_project",
        "idx_asset_versions_asset",
        "idx_asset_categories_project",
        "idx_assets_category",
        "idx_asset_reference_images_version",
        "uniq_asset_reference_starred",
        "idx_storyboard_shots_file",
        "idx_storyboard_shot_items_shot",
        "idx_storyboard_shot_generations_shot",
        "idx_shot_video_generations_shot",
    };
    return indexes;
}

// SQLite keeps tables of its own, such as sqlite_sequence, under the reserved sqlite_ prefix.
// Leaving them out keeps the count below to the tables that the program creates.
constexpr std::string_view TABLE_NAMES =
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'";
// A TEXT primary key gets an automatic index named sqlite_autoindex_ and so on. Those would
// otherwise be counted along with the indexes created by name.
constexpr std::string_view INDEX_NAMES =
    "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'";

// Each test gets its own temporary data directory and one project in it. The helpers differ in
// what they do to the file: open() goes through the storyboard's opening and may change the
// schema, while raw_connection() reads or alters the database as it stands.
class StoryboardSchema : public ::testing::Test {
protected:
    // A project whose database holds the project's own tables only, as
    // project creation leaves it.
    void SetUp() override {
        testing::make_bare_project(id);
        ASSERT_TRUE(project::init_project_db(id));
    }
    // Used to look at the database without triggering the opening under test, and to damage it or
    // lock it beforehand.
    sqlite::Connection raw_connection() {
        auto db = sqlite::Connection::open(paths::project_db_path(id));
        EXPECT_TRUE(db);
        return std::move(*db);
    }
    StoryboardDb open() {
        auto db = open_storyboard_db(id);
        EXPECT_TRUE(db) << db.error().display();
        return std::move(*db);
    }
    // Reads through a connection of its own, so it sees what has been committed to the file and
    // not the private state of another connection.
    std::set<std::string> names(std::string_view sql) {
        auto db = raw_connection();
        const auto listed = column_texts(db, sql);
        return {listed.begin(), listed.end()};
    }

    // Must stay declared before m_env, whose initialiser asks it for the path. Members are
    // destroyed in reverse, so the variable's guard goes before the directory does.
    TempDir m_data;
    ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
    // Several tests write 'p1' literally in their SQL as the project_id, so the two have to change
    // together.
    const std::string id = "p1";
};

TEST_F(StoryboardSchema, TheFirstOpeningAddsEveryTableColumnAndIndex) {
    // The table is absent before the opening, which shows that the opening adds it and not the
    // project's own initialisation.
    EXPECT_FALSE(names(TABLE_NAMES).contains("storyboard_shots"));

    auto db = open();
    const auto tables = column_texts(db, TABLE_NAMES);
    // Thirteen of these are in expected_tables(); the other eight are not the storyboard's.
    // Because the total is exact, a table added on either side fails here until the number is
    // updated.
    EXPECT_EQ(tables.size(), 21u);
    for (const auto& [table, columns] : expected_tables()) {
        EXPECT_EQ(column_texts(db, "SELECT name FROM pragma_table_info(?1)", table), columns)
            << table;
    }
    std::set<std::string> indexes = names(INDEX_NAMES);
    // Fourteen are in expected_indexes() and five are not. The loop finds a missing name, while
    // the count finds an extra one.
    EXPECT_EQ(indexes.size(), 19u);
    for (const std::string& index : expected_indexes())
        EXPECT_TRUE(indexes.contains(index)) << index;
}

// A project opening that found the project's tables complete must not let the
// storyboard's opening of the same database take the short path.
TEST_F(StoryboardSchema, TablesComeEvenAfterProjectOpeningsFoundTheDatabaseComplete) {
    // Opened twice so that the second opening meets a database which the first has already gone
    // over.
    for (int opening = 0; opening < 2; ++opening) ASSERT_TRUE(project::open_project_db(id));
    // The returned connection is dropped at once. The tables must be in the file by then, since
    // names() opens it afresh.
    open();
    for (const auto& [table, columns] : expected_tables())
        EXPECT_TRUE(names(TABLE_NAMES).contains(table)) << table;
}

TEST_F(StoryboardSchema, SecondOpeningChangesNothing) {
    // The dump covers each schema object with its SQL text. Automatic indexes have a NULL sql, and
    // joining NULL with || would turn the whole line into NULL, hence the ifnull.
    const std::string dump_sql =
        "SELECT type || ' ' || name || ' ' || ifnull(sql, '') FROM sqlite_master ORDER BY rowid";
    open();
    // The lambda is called on the spot, so its raw connection is closed again before the second
    // opening begins.
    auto before = [&] {
        auto db = raw_connection();
        return column_texts(db, dump_sql);
    }();
    auto db = open();
    EXPECT_EQ(column_texts(db, dump_sql), before);
}

TEST_F(StoryboardSchema, TwoFirstOpeningsAtOnceBothSucceed) {
    // Each round needs a new project, because only a first opening has the schema to build and so
    // a chance to collide. Several rounds give the two openings more chances to overlap.
    for (int round = 0; round < 5; ++round) {
        const std::string project_id = "round-" + std::to_string(round);
        testing::make_bare_project(project_id);
        ASSERT_TRUE(project::init_project_db(project_id));
        // One slot for each writer, so the two threads never touch the same string and need no
        // lock.
        std::array<std::string, 2> failures;
        testing::run_two_at_once([&](int writer) {
            auto db = open_storyboard_db(project_id);
            if (!db) failures[writer] = db.error().display();
        });
        // An empty slot means success. Comparing the whole array prints the error text of
        // whichever opening failed.
        EXPECT_EQ(failures, (std::array<std::string, 2>{})) << "round " << round;
    }
}

// A database made before several columns existed: the opening adds them, with
// their defaults for the rows already there, and the index that needs one.
TEST_F(StoryboardSchema, OldTablesGainMissingColumns) {
    {
        // The old tables have to exist before the first storyboard opening, and the block closes
        // this connection before that opening starts.
        auto db = raw_connection();
        // Here assets lacks category_id, and storyboard_shots lacks title and the fourteen columns
        // from subject_reference_image_id on. The inserted row gives the added columns something
        // to fill with defaults.
        ASSERT_TRUE(db.exec(R"sql(
            CREATE TABLE assets (
                id TEXT PRIMARY KEY NOT NULL, project_id TEXT NOT NULL, asset_type TEXT NOT NULL,
                current_version_id TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL,
                schema_version INTEGER NOT NULL DEFAULT 1);
            CREATE TABLE storyboard_shots (
                id TEXT PRIMARY KEY, project_id TEXT NOT NULL, file_path TEXT NOT NULL,
                start_paragraph_id TEXT NOT NULL, end_paragraph_id TEXT NOT NULL,
                beat_description TEXT NOT NULL DEFAULT '', framing TEXT NOT NULL DEFAULT 'medium',
                style_asset_version_id TEXT, subject_asset_version_id TEXT,
                chosen_generation_id TEXT, status TEXT NOT NULL DEFAULT 'anchored',
                sort_order INTEGER NOT NULL DEFAULT 0,
                created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
            INSERT INTO storyboard_shots (id, project_id, file_path, start_paragraph_id,
                end_paragraph_id, created_at, updated_at)
                VALUES ('s1', 'p1', 'a.md', 'p_a', 'p_b', 'x', 'y');
        )sql"));
    }
    auto db = open();

    EXPECT_EQ(
        column_texts(db, "SELECT name FROM pragma_table_info('assets') WHERE name = 'category_id'"),
        std::vector<std::string>{"category_id"});
    EXPECT_EQ(column_texts(db, "SELECT name FROM sqlite_master WHERE name = 'idx_assets_category'"),
              std::vector<std::string>{"idx_assets_category"});
    // Read in order, the old row has an empty title, an empty prompt_text, 'none', 'start', 0 and
    // NULL. A NULL in one of the first five would make the whole joined text NULL, so the
    // comparison also proves that those defaults are not NULL.
    EXPECT_EQ(column_texts(db,
                           "SELECT title || '|' || prompt_text || '|' || camera_height || '|' || "
                           "anchor_position || '|' || promptkit_mode || '|' || "
                           "ifnull(pair_split_secs, 'null') FROM storyboard_shots"),
              std::vector<std::string>{"||none|start|0|null"});
    // The full set of columns, whatever their physical order.
    for (const std::string table : {"assets", "storyboard_shots"}) {
        auto columns = column_texts(db, "SELECT name FROM pragma_table_info(?1)", table);
        const auto& expected = expected_tables().at(table);
        // Order cannot be compared here: title stands sixth in a new storyboard_shots, but a
        // column added to an existing table goes after those already there.
        EXPECT_EQ(std::set<std::string>(columns.begin(), columns.end()),
                  std::set<std::string>(expected.begin(), expected.end()))
            << table;
    }
}

// Openings of an up-to-date database take a short path; a database changed
// behind its back must still be caught up on the next one, in the project's
// tables and the storyboard's alike.
TEST_F(StoryboardSchema, DatabaseChangedByOtherMeansIsCaughtUp) {
    open();
    // The second opening finds nothing to add, so the shortcut for a complete database has been in
    // use before the raw changes below.
    open();
    {
        auto db = raw_connection();
        // An index, a table and a column go missing in one step. The index belongs to the
        // storyboard, while the table and the settings column are the project's, so one opening
        // has to repair both schemas.
        ASSERT_TRUE(
            db.exec("DROP INDEX idx_assets_category; DROP TABLE project_ui_state;"
                    "ALTER TABLE project_settings DROP COLUMN image_default_style"));
    }
    auto db = open();
    EXPECT_EQ(column_texts(db,
                           "SELECT name FROM sqlite_master WHERE name IN "
                           "('idx_assets_category', 'project_ui_state') ORDER BY name"),
              (std::vector<std::string>{"idx_assets_category", "project_ui_state"}));
    EXPECT_EQ(column_texts(db,
                           "SELECT name FROM pragma_table_info('project_settings') "
                           "WHERE name = 'image_default_style'"),
              std::vector<std::string>{"image_default_style"});
}

TEST_F(StoryboardSchema, MigratesOldSceneSamplerSettings) {
    {
        // The rows go in after the first opening has finished the schema. The migration is thus
        // tested on a database that already has its columns, and has to run at the next opening.
        auto db = open();
        ASSERT_TRUE(db.exec(
            "INSERT INTO chapter_scenes (id, project_id, file_path, chapter_hash, scene_index, "
            "scene_title, subscene_index, start_paragraph_id, end_paragraph_id, cfg_scale, steps, "
            "created_at, updated_at) VALUES "
            "('old', 'p1', 'a.md', 'h', 0, 't', 0, 'p_a', 'p_b', 7.5, 25, 'x', 'x'),"
            "('tuned', 'p1', 'a.md', 'h', 1, 't', 0, 'p_a', 'p_b', 7.0, 25, 'x', 'x'),"
            "('other', 'p1', 'a.md', 'h', 2, 't', 0, 'p_a', 'p_b', 7.5, 30, 'x', 'x')"));
    }
    auto db = open();
    // Only the row holding both 7.5 and 25 is changed, to 4 steps at 1.0. The second row differs
    // in cfg_scale and the third in steps, and each keeps both of its values, so one matching
    // value is not enough to count as an old default.
    EXPECT_EQ(column_texts(db,
                           "SELECT id || ' ' || steps || ' ' || cfg_scale FROM chapter_scenes "
                           "ORDER BY scene_index"),
              (std::vector<std::string>{"old 4 1.0", "tuned 25 7.0", "other 30 7.5"}));
}

TEST_F(StoryboardSchema, LockedDatabaseFailsAMissingColumnInsteadOfSkippingIt) {
    {
        auto db = open();  // WAL from here on
        // Dropping one column gives the next opening something it must write. With a complete
        // schema there might be nothing for the lock to stop.
        ASSERT_TRUE(db.exec("ALTER TABLE storyboard_shots DROP COLUMN pair_split_secs"));
    }
    auto writer = raw_connection();
    // BEGIN IMMEDIATE takes the write lock without writing anything. In WAL mode readers carry on
    // beside a writer, so the opening can still see that the column is missing and fails when it
    // tries to add it.
    ASSERT_TRUE(writer.exec("BEGIN IMMEDIATE"));

    // Called directly because the open() helper expects success.
    auto db = open_storyboard_db(id);
    ASSERT_FALSE(db);
    EXPECT_EQ(db.error().display(), "Database error: database is locked");

    ASSERT_TRUE(writer.exec("ROLLBACK"));
    // Once the lock is released the same opening adds the column, so the failed attempt did not
    // mark the database as complete.
    auto reopened = open();
    EXPECT_EQ(column_texts(reopened,
                           "SELECT name FROM pragma_table_info('storyboard_shots') "
                           "WHERE name = 'pair_split_secs'"),
              std::vector<std::string>{"pair_split_secs"});
}

}  // namespace
}  // namespace tolvane::storyboard
