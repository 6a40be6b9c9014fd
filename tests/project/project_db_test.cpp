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
#include "support/temp_dir.hpp"

namespace tolvane::project {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

// Column names of every table of a new database, in their physical order:
// the create statement's columns, then the added ones in script order.
const std::map<std::string, std::vector<std::string>>& expected_tables() {
    static const std::map<std::string, std::vector<std::string>> tables = {
        {"conversations",
         {"id", "project_id", "title", "created_at", "updated_at", "writing_style"}},
        {"messages", {"id", "conversation_id", "role", "content", "created_at", "rag_sources"}},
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
        {"speakers",
         {"id",
          "project_id",
          "name",
          "voice",
          "exaggeration",
          "cfg_weight",
          "speed",
          "chunk_size",
          "gpu_only",
          "created_at",
          "updated_at",
          "color",
          "mix_voice",
          "mix_ratio",
          "ref_audio_path",
          "fx_reverb_preset",
          "fx_reverb_mix",
          "fx_presence_db",
          "fx_normalize",
          "fx_trim_silence"}},
        {"audio_files",
         {"id", "project_id", "speaker_id", "prompt_text", "file_path", "file_size",
          "duration_secs", "format", "created_at", "speaker_name", "voice", "exaggeration",
          "cfg_weight", "speed", "mix_voice", "mix_ratio"}},
        {"paragraph_audio",
         {"id", "project_id", "file_path", "paragraph_id", "text_hash", "status", "speaker_id",
          "audio_file_path", "file_size", "duration_secs", "word_timings", "error_message",
          "rendered_at", "created_at", "updated_at", "pause_after_secs", "override_text",
          "sort_order"}},
        {"writing_sessions", {"file_path", "date", "words_added", "created_at"}},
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
        {"promptkit_style_bible", {"project_id", "json", "updated_at"}},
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

const std::set<std::string>& expected_indexes() {
    static const std::set<std::string> indexes = {
        "idx_messages_conversation_id",
        "idx_template_fields_template_id",
        "idx_metadata_fields_file",
        "idx_file_references_source",
        "idx_file_references_target",
        "idx_speakers_project_id",
        "idx_audio_files_project_id",
        "idx_audio_files_speaker_id",
        "idx_paragraph_audio_file",
        "idx_writing_sessions_date",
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

std::vector<std::string> column_texts(sqlite::Connection& db, std::string_view sql,
                                      std::string_view bound = {}) {
    std::vector<std::string> out;
    auto statement = db.prepare(sql);
    if (!statement) {
        ADD_FAILURE() << statement.error().message;
        return out;
    }
    if (!bound.empty()) {
        EXPECT_TRUE(statement->bind(1, bound));
    }
    while (true) {
        auto step = statement->step();
        EXPECT_TRUE(step) << step.error().message;
        if (!step || *step == sqlite::Step::Done) return out;
        out.push_back(statement->column_text(0));
    }
}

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
    sqlite::Connection raw_connection(const std::string& id) {
        fs::create_directories(paths::project_studio_dir(id));
        auto db = sqlite::Connection::open(paths::project_db_path(id));
        EXPECT_TRUE(db);
        return std::move(*db);
    }
    sqlite::Connection open(const std::string& id) {
        auto db = open_project_db(id);
        EXPECT_TRUE(db) << db.error().display();
        return std::move(*db);
    }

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
    EXPECT_EQ(tables.size(), 27u);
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
    const std::string dump_sql =
        "SELECT type || ' ' || name || ' ' || ifnull(sql, '') "
        "FROM sqlite_master ORDER BY rowid";
    auto before = [&] {
        auto db = raw_connection(id);
        return column_texts(db, dump_sql);
    }();
    ASSERT_TRUE(init_project_db(id));
    auto db = open(id);
    EXPECT_EQ(column_texts(db, dump_sql), before);
}

TEST_F(ProjectDb, ConnectionsUseWalBusyTimeoutAndForeignKeys) {
    const std::string id = make_project_folder();
    ASSERT_TRUE(init_project_db(id));
    auto db = open(id);
    EXPECT_EQ(column_texts(db, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    EXPECT_EQ(single_int(db, "PRAGMA busy_timeout"), 5000);
    EXPECT_EQ(single_int(db, "PRAGMA foreign_keys"), 1);

    ASSERT_TRUE(
        db.exec("INSERT INTO conversations (id, project_id, title, created_at, updated_at) "
                "VALUES ('c1', 'p1', 't', 'x', 'x');"
                "INSERT INTO messages (id, conversation_id, role, content, created_at) "
                "VALUES ('m1', 'c1', 'user', 'hi', 'x'), ('m2', 'c1', 'user', 'yo', 'x');"));
    ASSERT_TRUE(db.exec("DELETE FROM conversations WHERE id = 'c1'"));
    EXPECT_EQ(single_int(db, "SELECT count(*) FROM messages"), 0);
}

TEST_F(ProjectDb, MissingDatabaseIsNotFoundAndCreatesNothing) {
    make_project_folder("bare");
    make_project_folder("studio_only");
    fs::create_directories(paths::project_studio_dir("studio_only"));
    const auto before = tree_of(m_data.path());

    for (const std::string id : {"bare", "studio_only", "absent", "", ".", "..", "a/b"}) {
        auto db = open_project_db(id);
        ASSERT_FALSE(db) << id;
        EXPECT_EQ(db.error().kind(), AppErrorKind::NotFound);
        EXPECT_EQ(db.error().display(), "Not found: Project database not found for '" + id + "'");
    }
    EXPECT_EQ(tree_of(m_data.path()), before);
}

TEST_F(ProjectDb, InitRefusesAProjectWithoutFolder) {
    for (const std::string id : {"absent", "..", ""}) {
        auto done = init_project_db(id);
        ASSERT_FALSE(done) << id;
        EXPECT_EQ(done.error().display(), "Not found: Project '" + id + "' not found");
    }
    EXPECT_TRUE(fs::is_empty(m_data.path()));
}

// A database made before several columns existed: the opening adds them, with
// their defaults for the rows already there, and the index that needs one.
TEST_F(ProjectDb, OldDatabaseGainsMissingColumns) {
    const std::string id = make_project_folder();
    {
        auto db = raw_connection(id);
        ASSERT_TRUE(db.exec(R"sql(
            CREATE TABLE project_settings (
                project_id TEXT PRIMARY KEY, description TEXT, genre TEXT,
                target_word_count INTEGER, project_type TEXT, template TEXT, ai_model TEXT,
                ai_style TEXT, enable_auto_suggestions INTEGER DEFAULT 1,
                enable_tts INTEGER DEFAULT 0, enable_image_gen INTEGER DEFAULT 0,
                created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
            INSERT INTO project_settings (project_id, created_at, updated_at) VALUES ('p1', 'a', 'b');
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
    auto db = open(id);

    EXPECT_EQ(
        column_texts(db, "SELECT name FROM pragma_table_info('assets') WHERE name = 'category_id'"),
        std::vector<std::string>{"category_id"});
    EXPECT_EQ(column_texts(db, "SELECT name FROM sqlite_master WHERE name = 'idx_assets_category'"),
              std::vector<std::string>{"idx_assets_category"});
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
    EXPECT_EQ(column_texts(db,
                           "SELECT title || '|' || prompt_text || '|' || camera_height || '|' || "
                           "anchor_position || '|' || promptkit_mode || '|' || "
                           "ifnull(pair_split_secs, 'null') FROM storyboard_shots"),
              std::vector<std::string>{"||none|start|0|null"});
    // The full set of columns, whatever their physical order.
    for (const std::string table : {"project_settings", "assets", "storyboard_shots"}) {
        auto columns = column_texts(db, "SELECT name FROM pragma_table_info(?1)", table);
        const auto& expected = expected_tables().at(table);
        EXPECT_EQ(std::set<std::string>(columns.begin(), columns.end()),
                  std::set<std::string>(expected.begin(), expected.end()))
            << table;
    }
}

// Openings of an up-to-date database take a short path; a database changed
// behind its back must still be caught up on the next one.
TEST_F(ProjectDb, DatabaseChangedByOtherMeansIsCaughtUp) {
    const std::string id = make_project_folder();
    ASSERT_TRUE(init_project_db(id));
    open(id);
    open(id);
    {
        auto db = raw_connection(id);
        ASSERT_TRUE(
            db.exec("DROP INDEX idx_assets_category; DROP TABLE project_ui_state;"
                    "ALTER TABLE speakers DROP COLUMN fx_trim_silence"));
    }
    auto db = open(id);
    EXPECT_EQ(column_texts(db,
                           "SELECT name FROM sqlite_master WHERE name IN "
                           "('idx_assets_category', 'project_ui_state') ORDER BY name"),
              (std::vector<std::string>{"idx_assets_category", "project_ui_state"}));
    EXPECT_EQ(column_texts(db,
                           "SELECT name FROM pragma_table_info('speakers') "
                           "WHERE name = 'fx_trim_silence'"),
              std::vector<std::string>{"fx_trim_silence"});
}

TEST_F(ProjectDb, MigratesOldSceneSamplerSettings) {
    const std::string id = make_project_folder();
    ASSERT_TRUE(init_project_db(id));
    {
        auto db = open(id);
        ASSERT_TRUE(db.exec(
            "INSERT INTO chapter_scenes (id, project_id, file_path, chapter_hash, scene_index, "
            "scene_title, subscene_index, start_paragraph_id, end_paragraph_id, cfg_scale, steps, "
            "created_at, updated_at) VALUES "
            "('old', 'p1', 'a.md', 'h', 0, 't', 0, 'p_a', 'p_b', 7.5, 25, 'x', 'x'),"
            "('tuned', 'p1', 'a.md', 'h', 1, 't', 0, 'p_a', 'p_b', 7.0, 25, 'x', 'x'),"
            "('other', 'p1', 'a.md', 'h', 2, 't', 0, 'p_a', 'p_b', 7.5, 30, 'x', 'x')"));
    }
    auto db = open(id);
    EXPECT_EQ(column_texts(db,
                           "SELECT id || ' ' || steps || ' ' || cfg_scale FROM chapter_scenes "
                           "ORDER BY scene_index"),
              (std::vector<std::string>{"old 4 1.0", "tuned 25 7.0", "other 30 7.5"}));
}

struct BrokenSchemaCase {
    const char* name;
    const char* fixture;  // run on the database before it is opened
    const char* error;
};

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

    auto raw = raw_connection(id);
    EXPECT_EQ(column_texts(raw, "SELECT name FROM sqlite_master WHERE name = 'project_ui_state'"),
              std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSchema,
    ::testing::Values(
        // messages is indexed (step 3) before any column is added.
        BrokenSchemaCase{"index_on_a_view", "CREATE VIEW messages AS SELECT 1 AS conversation_id",
                         "Database error: views may not be indexed"},
        // conversations gets writing_style (step 5) after the index of messages.
        BrokenSchemaCase{"column_on_a_view",
                         "CREATE VIEW conversations AS SELECT 1 AS id, 2 AS project_id",
                         "Database error: Cannot add a column to a view"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ProjectDb, LockedDatabaseFailsAMissingColumnInsteadOfSkippingIt) {
    const std::string id = make_project_folder();
    ASSERT_TRUE(init_project_db(id));
    {
        auto db = open(id);  // WAL from here on
        ASSERT_TRUE(db.exec("ALTER TABLE storyboard_shots DROP COLUMN pair_split_secs"));
    }
    auto writer = raw_connection(id);
    ASSERT_TRUE(writer.exec("BEGIN IMMEDIATE"));

    auto db = open_project_db(id);
    ASSERT_FALSE(db);
    EXPECT_EQ(db.error().display(), "Database error: database is locked");

    ASSERT_TRUE(writer.exec("ROLLBACK"));
    auto reopened = open(id);
    EXPECT_EQ(column_texts(reopened,
                           "SELECT name FROM pragma_table_info('storyboard_shots') "
                           "WHERE name = 'pair_split_secs'"),
              std::vector<std::string>{"pair_split_secs"});
}

TEST_F(ProjectDb, EnsureWritingSessionsTable) {
    const std::string id = make_project_folder();
    auto bare = raw_connection(id);
    ASSERT_TRUE(ensure_writing_sessions_table(bare));
    ASSERT_TRUE(ensure_writing_sessions_table(bare));
    EXPECT_EQ(
        column_texts(bare, "SELECT name FROM sqlite_master ORDER BY name"),
        (std::vector<std::string>{"idx_writing_sessions_date",
                                  "sqlite_autoindex_writing_sessions_1", "writing_sessions"}));
}

}  // namespace
}  // namespace tolvane::project
