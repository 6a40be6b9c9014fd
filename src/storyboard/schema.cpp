/*
 * Defines the storyboard's SQLite schema as one compile-time list of steps, each holding a piece
 * of SQL and the table it concerns. The same list serves a new database and an older one: tables
 * and indexes are created only if missing, further columns are separate ALTER steps, and one step
 * rewrites stored rows. Position matters, since a step may rely on a table or column that an
 * earlier one made. The static_asserts pin the number of steps of each kind, and schema_script
 * hands the list out read-only; nothing here opens a database or runs SQL.
 */
#include "storyboard/schema.hpp"

#include <array>

namespace tolvane::storyboard {

namespace {

using project::add_column;
using project::create_index;
using project::create_table;
using project::migrate_rows;
using project::SchemaStepKind;
using project::steps_of;

// The steps must work from top to bottom on an empty database: a table comes before its added
// columns and indexes, and a column before an index on it. Steps for existing tables may stand at
// the end, as the three comfy_prompt_id columns do. Versions, reference images and both kinds of
// shot generation cascade from their parents, so deleting an asset removes its versions and then
// their images, but SQLite does this only on a connection with foreign keys switched on.
// storyboard_shot_items declares no foreign key, so SQLite does not remove its rows along with
// their shot.
constexpr std::array SCRIPT = {
    // Tables of the earlier scene-image storyboard, kept in every database.
    create_table("chapter_scenes", R"sql(CREATE TABLE IF NOT EXISTS chapter_scenes (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL,
    file_path TEXT NOT NULL,
    chapter_hash TEXT NOT NULL,
    scene_index INTEGER NOT NULL,
    scene_title TEXT NOT NULL,
    subscene_index INTEGER,
    subscene_summary TEXT,
    start_paragraph_id TEXT NOT NULL,
    end_paragraph_id TEXT NOT NULL,
    visual_elements TEXT,
    flux_prompt TEXT,
    negative_prompt TEXT DEFAULT '',
    aspect_ratio TEXT DEFAULT 'landscape',
    cfg_scale REAL DEFAULT 1.0,
    steps INTEGER DEFAULT 4,
    seed INTEGER,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    UNIQUE (project_id, file_path, scene_index, subscene_index)
))sql"),
    add_column("chapter_scenes", "scene_context",
               "ALTER TABLE chapter_scenes ADD COLUMN scene_context TEXT"),
    // Rows written with the old default sampler settings move to the new ones.
    migrate_rows("chapter_scenes",
                 "UPDATE chapter_scenes SET steps = 4, cfg_scale = 1.0 "
                 "WHERE steps = 25 AND cfg_scale = 7.5",
                 "SELECT 1 FROM chapter_scenes WHERE steps = 25 AND cfg_scale = 7.5 LIMIT 1"),
    create_index("chapter_scenes", "idx_chapter_scenes_file",
                 "CREATE INDEX IF NOT EXISTS idx_chapter_scenes_file ON chapter_scenes(project_id, "
                 "file_path)"),
    create_table("scene_images", R"sql(CREATE TABLE IF NOT EXISTS scene_images (
    id TEXT PRIMARY KEY,
    chapter_scene_id TEXT NOT NULL,
    project_id TEXT NOT NULL,
    file_path TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'pending',
    image_path TEXT,
    file_size INTEGER,
    width INTEGER,
    height INTEGER,
    flux_prompt_used TEXT,
    negative_prompt_used TEXT,
    cfg_scale_used REAL,
    steps_used INTEGER,
    seed_used INTEGER,
    error_message TEXT,
    rendered_at TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))sql"),
    create_index(
        "scene_images", "idx_scene_images_scene",
        "CREATE INDEX IF NOT EXISTS idx_scene_images_scene ON scene_images(chapter_scene_id)"),
    create_index(
        "scene_images", "idx_scene_images_file",
        "CREATE INDEX IF NOT EXISTS idx_scene_images_file ON scene_images(project_id, file_path)"),
    create_table("storyboard_settings", R"sql(CREATE TABLE IF NOT EXISTS storyboard_settings (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    project_id TEXT NOT NULL,
    visual_style TEXT NOT NULL DEFAULT 'photorealistic_cinematic',
    chapter_mood_default TEXT NOT NULL DEFAULT 'epic',
    aspect_ratio_default TEXT NOT NULL DEFAULT 'portrait',
    style_suffix TEXT NOT NULL DEFAULT '',
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now')),
    UNIQUE (project_id)
))sql"),
    create_table("project_characters", R"sql(CREATE TABLE IF NOT EXISTS project_characters (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    project_id TEXT NOT NULL,
    name TEXT NOT NULL,
    visual_description TEXT NOT NULL,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
))sql"),
    create_index("project_characters", "idx_project_characters_project",
                 "CREATE INDEX IF NOT EXISTS idx_project_characters_project ON "
                 "project_characters(project_id)"),
    create_table("chapter_storyboard_meta",
                 R"sql(CREATE TABLE IF NOT EXISTS chapter_storyboard_meta (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    project_id TEXT NOT NULL,
    chapter_path TEXT NOT NULL,
    chapter_mood TEXT NOT NULL DEFAULT 'epic',
    wizard_completed INTEGER NOT NULL DEFAULT 0,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now')),
    UNIQUE (project_id, chapter_path)
))sql"),

    // Storyboard assets.
    create_table("assets", R"sql(CREATE TABLE IF NOT EXISTS assets (
    id TEXT PRIMARY KEY NOT NULL,
    project_id TEXT NOT NULL,
    asset_type TEXT NOT NULL CHECK (asset_type IN ('character', 'location', 'item')),
    current_version_id TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    schema_version INTEGER NOT NULL DEFAULT 1
))sql"),
    create_index("assets", "idx_assets_project",
                 "CREATE INDEX IF NOT EXISTS idx_assets_project ON assets(project_id)"),
    create_table("asset_versions", R"sql(CREATE TABLE IF NOT EXISTS asset_versions (
    id TEXT PRIMARY KEY NOT NULL,
    asset_id TEXT NOT NULL,
    version_number INTEGER NOT NULL,
    name TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    visual_reference_prompt TEXT NOT NULL DEFAULT '',
    tags TEXT NOT NULL DEFAULT '[]',
    lora_binding TEXT,
    change_note TEXT NOT NULL DEFAULT '',
    supersedes_version_id TEXT,
    created_at TEXT NOT NULL,
    schema_version INTEGER NOT NULL DEFAULT 1,
    template_enabled INTEGER NOT NULL DEFAULT 0,
    template_fields TEXT,
    label TEXT NOT NULL DEFAULT '',
    shot_prompt TEXT NOT NULL DEFAULT '',
    FOREIGN KEY (asset_id) REFERENCES assets(id) ON DELETE CASCADE
))sql"),
    create_index("asset_versions", "idx_asset_versions_asset",
                 "CREATE INDEX IF NOT EXISTS idx_asset_versions_asset ON asset_versions(asset_id)"),
    add_column("asset_versions", "template_enabled",
               "ALTER TABLE asset_versions ADD COLUMN template_enabled INTEGER NOT NULL DEFAULT 0"),
    add_column("asset_versions", "template_fields",
               "ALTER TABLE asset_versions ADD COLUMN template_fields TEXT"),
    add_column("asset_versions", "label",
               "ALTER TABLE asset_versions ADD COLUMN label TEXT NOT NULL DEFAULT ''"),
    add_column("asset_versions", "shot_prompt",
               "ALTER TABLE asset_versions ADD COLUMN shot_prompt TEXT NOT NULL DEFAULT ''"),
    add_column("asset_versions", "promptkit_json",
               "ALTER TABLE asset_versions ADD COLUMN promptkit_json TEXT"),
    create_table("asset_categories", R"sql(CREATE TABLE IF NOT EXISTS asset_categories (
    id TEXT PRIMARY KEY NOT NULL,
    project_id TEXT NOT NULL,
    label TEXT NOT NULL,
    icon_key TEXT NOT NULL DEFAULT 'shapes',
    base_kind TEXT,
    is_builtin INTEGER NOT NULL DEFAULT 0,
    sort_order INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    schema_version INTEGER NOT NULL DEFAULT 1
))sql"),
    create_index(
        "asset_categories", "idx_asset_categories_project",
        "CREATE INDEX IF NOT EXISTS idx_asset_categories_project ON asset_categories(project_id)"),
    // The index below needs this column, so the order of the two matters.
    add_column("assets", "category_id", "ALTER TABLE assets ADD COLUMN category_id TEXT"),
    create_index("assets", "idx_assets_category",
                 "CREATE INDEX IF NOT EXISTS idx_assets_category ON assets(category_id)"),
    create_table("asset_reference_images", R"sql(CREATE TABLE IF NOT EXISTS asset_reference_images (
    id TEXT PRIMARY KEY NOT NULL,
    asset_version_id TEXT NOT NULL,
    project_id TEXT NOT NULL,
    status TEXT NOT NULL CHECK (status IN ('generating', 'rendered', 'error')),
    image_path TEXT,
    label TEXT NOT NULL DEFAULT '',
    starred INTEGER NOT NULL DEFAULT 0,
    locked INTEGER NOT NULL DEFAULT 0,
    uploaded_by_user INTEGER NOT NULL DEFAULT 0,
    prompt_used TEXT,
    negative_prompt_used TEXT,
    seed_used INTEGER,
    width INTEGER,
    height INTEGER,
    file_size INTEGER,
    style_lora TEXT,
    style_lora_strength REAL,
    subject_lora TEXT,
    subject_lora_strength REAL,
    source_image_id TEXT,
    source_image_path TEXT,
    source_strength REAL,
    error_message TEXT,
    created_at TEXT NOT NULL,
    rendered_at TEXT,
    schema_version INTEGER NOT NULL DEFAULT 1,
    FOREIGN KEY (asset_version_id) REFERENCES asset_versions(id) ON DELETE CASCADE
))sql"),
    add_column(
        "asset_reference_images", "backend",
        "ALTER TABLE asset_reference_images ADD COLUMN backend TEXT NOT NULL DEFAULT 'cloud'"),
    add_column("asset_reference_images", "workflow_id",
               "ALTER TABLE asset_reference_images ADD COLUMN workflow_id TEXT"),
    add_column("asset_reference_images", "workflow_hash",
               "ALTER TABLE asset_reference_images ADD COLUMN workflow_hash TEXT"),
    create_index("asset_reference_images", "idx_asset_reference_images_version",
                 "CREATE INDEX IF NOT EXISTS idx_asset_reference_images_version ON "
                 "asset_reference_images(asset_version_id)"),
    // At most one starred image per version.
    create_index("asset_reference_images", "uniq_asset_reference_starred",
                 "CREATE UNIQUE INDEX IF NOT EXISTS uniq_asset_reference_starred ON "
                 "asset_reference_images(asset_version_id) WHERE starred = 1"),

    // Storyboard shots and their generations.
    create_table("storyboard_shots", R"sql(CREATE TABLE IF NOT EXISTS storyboard_shots (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL,
    file_path TEXT NOT NULL,
    start_paragraph_id TEXT NOT NULL,
    end_paragraph_id TEXT NOT NULL,
    title TEXT NOT NULL DEFAULT '',
    beat_description TEXT NOT NULL DEFAULT '',
    framing TEXT NOT NULL DEFAULT 'medium',
    style_asset_version_id TEXT,
    subject_asset_version_id TEXT,
    chosen_generation_id TEXT,
    status TEXT NOT NULL DEFAULT 'anchored',
    sort_order INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))sql"),
    add_column("storyboard_shots", "subject_reference_image_id",
               "ALTER TABLE storyboard_shots ADD COLUMN subject_reference_image_id TEXT"),
    add_column("storyboard_shots", "location_asset_version_id",
               "ALTER TABLE storyboard_shots ADD COLUMN location_asset_version_id TEXT"),
    add_column("storyboard_shots", "location_reference_image_id",
               "ALTER TABLE storyboard_shots ADD COLUMN location_reference_image_id TEXT"),
    add_column("storyboard_shots", "prompt_text",
               "ALTER TABLE storyboard_shots ADD COLUMN prompt_text TEXT NOT NULL DEFAULT ''"),
    add_column("storyboard_shots", "title",
               "ALTER TABLE storyboard_shots ADD COLUMN title TEXT NOT NULL DEFAULT ''"),
    add_column("storyboard_shots", "style_id",
               "ALTER TABLE storyboard_shots ADD COLUMN style_id TEXT NOT NULL DEFAULT ''"),
    add_column("storyboard_shots", "promptkit_mode",
               "ALTER TABLE storyboard_shots ADD COLUMN promptkit_mode INTEGER NOT NULL DEFAULT 0"),
    add_column("storyboard_shots", "promptkit_shot",
               "ALTER TABLE storyboard_shots ADD COLUMN promptkit_shot TEXT NOT NULL DEFAULT ''"),
    add_column(
        "storyboard_shots", "camera_height",
        "ALTER TABLE storyboard_shots ADD COLUMN camera_height TEXT NOT NULL DEFAULT 'none'"),
    add_column("storyboard_shots", "subject_placement",
               "ALTER TABLE storyboard_shots ADD COLUMN subject_placement TEXT NOT NULL DEFAULT "
               "'none'"),
    add_column("storyboard_shots", "subject_pose",
               "ALTER TABLE storyboard_shots ADD COLUMN subject_pose TEXT NOT NULL DEFAULT ''"),
    add_column(
        "storyboard_shots", "subject_scale",
        "ALTER TABLE storyboard_shots ADD COLUMN subject_scale TEXT NOT NULL DEFAULT 'none'"),
    add_column("storyboard_shots", "anchor_position",
               "ALTER TABLE storyboard_shots ADD COLUMN anchor_position TEXT NOT NULL DEFAULT "
               "'start'"),
    create_index(
        "storyboard_shots", "idx_storyboard_shots_file",
        "CREATE INDEX IF NOT EXISTS idx_storyboard_shots_file ON storyboard_shots(project_id, "
        "file_path)"),
    create_table("storyboard_shot_items", R"sql(CREATE TABLE IF NOT EXISTS storyboard_shot_items (
    id TEXT PRIMARY KEY,
    shot_id TEXT NOT NULL,
    asset_id TEXT NOT NULL,
    asset_version_id TEXT NOT NULL,
    reference_image_id TEXT,
    role TEXT NOT NULL DEFAULT 'item',
    sort_order INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL,
    UNIQUE (shot_id, asset_id)
))sql"),
    add_column("storyboard_shot_items", "role",
               "ALTER TABLE storyboard_shot_items ADD COLUMN role TEXT NOT NULL DEFAULT 'item'"),
    add_column(
        "storyboard_shot_items", "placement",
        "ALTER TABLE storyboard_shot_items ADD COLUMN placement TEXT NOT NULL DEFAULT 'none'"),
    add_column("storyboard_shot_items", "pose",
               "ALTER TABLE storyboard_shot_items ADD COLUMN pose TEXT NOT NULL DEFAULT ''"),
    create_index("storyboard_shot_items", "idx_storyboard_shot_items_shot",
                 "CREATE INDEX IF NOT EXISTS idx_storyboard_shot_items_shot ON "
                 "storyboard_shot_items(shot_id)"),
    create_table("storyboard_shot_generations",
                 R"sql(CREATE TABLE IF NOT EXISTS storyboard_shot_generations (
    id TEXT PRIMARY KEY NOT NULL,
    shot_id TEXT NOT NULL,
    project_id TEXT NOT NULL,
    status TEXT NOT NULL CHECK (status IN ('generating', 'rendered', 'error')),
    image_path TEXT,
    prompt_used TEXT,
    negative_prompt_used TEXT,
    seed_used INTEGER,
    width INTEGER,
    height INTEGER,
    file_size INTEGER,
    style_lora TEXT,
    style_lora_strength REAL,
    source_image_id TEXT,
    source_image_path TEXT,
    source_strength REAL,
    refs_used INTEGER NOT NULL DEFAULT 0,
    steps_used INTEGER,
    error_message TEXT,
    created_at TEXT NOT NULL,
    rendered_at TEXT,
    schema_version INTEGER NOT NULL DEFAULT 1,
    FOREIGN KEY (shot_id) REFERENCES storyboard_shots(id) ON DELETE CASCADE
))sql"),
    add_column("storyboard_shot_generations", "refs_used",
               "ALTER TABLE storyboard_shot_generations ADD COLUMN refs_used INTEGER NOT NULL "
               "DEFAULT 0"),
    add_column("storyboard_shot_generations", "steps_used",
               "ALTER TABLE storyboard_shot_generations ADD COLUMN steps_used INTEGER"),
    add_column("storyboard_shot_generations", "backend",
               "ALTER TABLE storyboard_shot_generations ADD COLUMN backend TEXT NOT NULL DEFAULT "
               "'cloud'"),
    add_column("storyboard_shot_generations", "workflow_id",
               "ALTER TABLE storyboard_shot_generations ADD COLUMN workflow_id TEXT"),
    add_column("storyboard_shot_generations", "workflow_hash",
               "ALTER TABLE storyboard_shot_generations ADD COLUMN workflow_hash TEXT"),
    create_index("storyboard_shot_generations", "idx_storyboard_shot_generations_shot",
                 "CREATE INDEX IF NOT EXISTS idx_storyboard_shot_generations_shot ON "
                 "storyboard_shot_generations(shot_id)"),
    create_table("storyboard_shot_video_generations",
                 R"sql(CREATE TABLE IF NOT EXISTS storyboard_shot_video_generations (
    id TEXT PRIMARY KEY NOT NULL,
    shot_id TEXT NOT NULL,
    project_id TEXT NOT NULL,
    status TEXT NOT NULL CHECK (status IN ('generating', 'rendered', 'error')),
    video_path TEXT,
    poster_path TEXT,
    prompt_used TEXT,
    seed_used INTEGER,
    width INTEGER,
    height INTEGER,
    frames INTEGER,
    fps INTEGER NOT NULL DEFAULT 24,
    duration_secs REAL,
    has_audio INTEGER NOT NULL DEFAULT 1,
    first_frame_generation_id TEXT,
    last_frame_generation_id TEXT,
    refs_used INTEGER NOT NULL DEFAULT 0,
    steps_used INTEGER,
    file_size INTEGER,
    error_message TEXT,
    backend TEXT NOT NULL DEFAULT 'comfyui',
    workflow_id TEXT,
    workflow_hash TEXT,
    created_at TEXT NOT NULL,
    rendered_at TEXT,
    schema_version INTEGER NOT NULL DEFAULT 1,
    FOREIGN KEY (shot_id) REFERENCES storyboard_shots(id) ON DELETE CASCADE
))sql"),
    create_index("storyboard_shot_video_generations", "idx_shot_video_generations_shot",
                 "CREATE INDEX IF NOT EXISTS idx_shot_video_generations_shot ON "
                 "storyboard_shot_video_generations(shot_id)"),
    add_column("storyboard_shots", "chosen_video_generation_id",
               "ALTER TABLE storyboard_shots ADD COLUMN chosen_video_generation_id TEXT"),
    add_column("storyboard_shots", "pair_split_secs",
               "ALTER TABLE storyboard_shots ADD COLUMN pair_split_secs REAL"),
    // The ComfyUI prompt a render queued: start-up cancels it when the process ended first.
    add_column("storyboard_shot_generations", "comfy_prompt_id",
               "ALTER TABLE storyboard_shot_generations ADD COLUMN comfy_prompt_id TEXT"),
    add_column("storyboard_shot_video_generations", "comfy_prompt_id",
               "ALTER TABLE storyboard_shot_video_generations ADD COLUMN comfy_prompt_id TEXT"),
    add_column("asset_reference_images", "comfy_prompt_id",
               "ALTER TABLE asset_reference_images ADD COLUMN comfy_prompt_id TEXT"),
};

// The total and the four counts below move together: 13 tables, 14 indexes, 36 columns and 1
// migration add up to 64, so a step of another kind cannot enter unnoticed. One more column step
// means 65 here and 37 below, or the build stops. The array's size is deduced from its
// initializer, so without these checks a dropped or doubled step would compile silently. The total
// alone would miss a step swapped for one of another kind. None of the counts covers the order of
// the steps or the SQL text, which the compiler does not examine.
static_assert(SCRIPT.size() == 64);
// Every CREATE TABLE says IF NOT EXISTS, so where the table exists the statement does nothing,
// even if the column list here differs from the stored one. A column written only into the CREATE
// text therefore reaches new databases and no older ones; it needs an add_column step too. The
// same goes for constraints: a fourth status added to a CHECK beside 'generating', 'rendered' and
// 'error' would still be refused by a table created with the three.
static_assert(steps_of(SCRIPT, SchemaStepKind::CreateTable) == 13);
// Thirteen of the 14 only speed up lookups, by project, file, category or parent id.
// uniq_asset_reference_starred also constrains the data: being partial, it holds only rows with
// starred = 1, so a version may have many images at 0, but a second one at 1 is refused. The code
// that finishes renders and stores uploads picks the star to fit this rule. Because of IF NOT
// EXISTS, a changed definition under an old name has no effect where that index exists; it needs a
// new name, or a drop first.
static_assert(steps_of(SCRIPT, SchemaStepKind::CreateIndex) == 14);
// SQLite's ADD COLUMN has no IF NOT EXISTS and fails on a column that is already there, so
// whatever applies these steps must check for the column first. Eight of the 36 repeat a column of
// their table's CREATE text, such as title in storyboard_shots, and matter only to tables made
// without it. The other 28, such as category_id in assets, are absent from the CREATE text, so a
// new database needs them as well. SQLite also refuses to add a NOT NULL column without a non-null
// default, so each such step carries one.
static_assert(steps_of(SCRIPT, SchemaStepKind::AddColumn) == 36);
// This is the only step that changes stored rows, and it matches one exact pair: steps 25 with
// cfg_scale 7.5 becomes 4 with 1.0, while 25 with 6.0 keeps both values. 7.5 has an exact binary
// form, so comparing the REAL column with = works. An updated row no longer matches, so a second
// run finds nothing to do among the rows already moved. The step's SELECT repeats the update's
// WHERE and yields a row exactly while something is left to rewrite, so the two conditions must be
// edited together.
static_assert(steps_of(SCRIPT, SchemaStepKind::Migration) == 1);

}  // namespace

// Callers get the steps in the order they are to be run. Once they have run, two databases can
// hold the same columns in different positions: on a new one, title comes sixth or so within the
// CREATE text of storyboard_shots, ahead of framing, while on a table made without it ADD COLUMN
// puts it after the existing columns. Queries on these tables therefore have to name their
// columns, as the reference-image reads and inserts do, and must not depend on the order that
// SELECT * would give.
std::span<const project::SchemaStep> schema_script() {
    // The array converts to a span, which carries a pointer and a count and copies no step. SCRIPT
    // is constant data with static storage, so the span stays valid for the whole run of the
    // program, can be read from several threads at once and has nothing to free. The elements are
    // const, so a caller can run or inspect the steps but not edit them. Callers should take the
    // number of steps from the span's size, since 64 changes with each step added.
    return SCRIPT;
}

}  // namespace tolvane::storyboard
