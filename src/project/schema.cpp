/*
 * Holds the project database's schema as one compile-time list of steps, which schema_script hands
 * out as a span. The list is walked on every opening, so a step has to tolerate finding its work
 * done: tables and indexes carry IF NOT EXISTS, and an added column that is already there is
 * accepted. New and older databases end with the same columns, though possibly in a different
 * order, so queries should name their columns.
 */
#include "project/schema.hpp"

#include <array>

namespace tolvane::project {

namespace {

// Order matters: an index or an added column fails when its table does not exist yet, so each
// follows its table's CREATE TABLE. IF NOT EXISTS leaves an existing table as it is, so a column
// written only there never reaches older databases. editor_page_width therefore stands in both
// places: a new database has it before the ALTER runs, an older one gains it from the ALTER, and
// its old rows read 'full'. The image_default and chapter columns come from ALTER alone.
constexpr std::array SCRIPT = {
    // File-tree UI state and project settings.
    create_table("project_ui_state", R"sql(CREATE TABLE IF NOT EXISTS project_ui_state (
    project_id TEXT PRIMARY KEY,
    last_selected_file_path TEXT,
    expanded_folder_paths TEXT,
    scroll_position INTEGER DEFAULT 0,
    updated_at TEXT NOT NULL
))sql"),
    create_table("project_settings", R"sql(CREATE TABLE IF NOT EXISTS project_settings (
    project_id TEXT PRIMARY KEY,
    description TEXT,
    genre TEXT,
    target_word_count INTEGER,
    project_type TEXT,
    template TEXT,
    ai_model TEXT,
    ai_style TEXT,
    enable_auto_suggestions INTEGER DEFAULT 1,
    enable_tts INTEGER DEFAULT 0,
    enable_image_gen INTEGER DEFAULT 0,
    enable_audio_enhancement INTEGER DEFAULT 1,
    editor_page_width TEXT DEFAULT 'full',
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))sql"),
    add_column("project_settings", "editor_page_width",
               "ALTER TABLE project_settings ADD COLUMN editor_page_width TEXT DEFAULT 'full'"),
    add_column(
        "project_settings", "enable_audio_enhancement",
        "ALTER TABLE project_settings ADD COLUMN enable_audio_enhancement INTEGER DEFAULT 1"),
    add_column("project_settings", "image_default_positive",
               "ALTER TABLE project_settings ADD COLUMN image_default_positive TEXT DEFAULT ''"),
    add_column(
        "project_settings", "image_default_negative",
        "ALTER TABLE project_settings ADD COLUMN image_default_negative TEXT DEFAULT "
        "'face, portrait, closeup, photo, photograph, realistic, 3d render, ugly, deformed, "
        "disfigured, blurry, low quality, bad anatomy, watermark, text, signature, cropped'"),
    add_column("project_settings", "image_default_aspect_ratio",
               "ALTER TABLE project_settings ADD COLUMN image_default_aspect_ratio TEXT DEFAULT "
               "'landscape'"),
    add_column("project_settings", "image_default_cfg_scale",
               "ALTER TABLE project_settings ADD COLUMN image_default_cfg_scale REAL DEFAULT 7.5"),
    add_column("project_settings", "image_default_steps",
               "ALTER TABLE project_settings ADD COLUMN image_default_steps INTEGER DEFAULT 25"),
    add_column("project_settings", "image_default_style",
               "ALTER TABLE project_settings ADD COLUMN image_default_style TEXT DEFAULT "
               "'fantasy concept art'"),

    // Metadata templates, file metadata and references.
    create_table("metadata_templates", R"sql(CREATE TABLE IF NOT EXISTS metadata_templates (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL,
    name TEXT NOT NULL,
    description TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))sql"),
    create_table("template_fields", R"sql(CREATE TABLE IF NOT EXISTS template_fields (
    id TEXT PRIMARY KEY,
    template_id TEXT NOT NULL,
    field_name TEXT NOT NULL,
    field_type TEXT NOT NULL,
    default_value TEXT,
    sort_order INTEGER DEFAULT 0,
    created_at TEXT NOT NULL,
    FOREIGN KEY (template_id) REFERENCES metadata_templates(id) ON DELETE CASCADE
))sql"),
    create_index("template_fields", "idx_template_fields_template_id",
                 "CREATE INDEX IF NOT EXISTS idx_template_fields_template_id ON "
                 "template_fields(template_id)"),
    create_table("file_metadata", R"sql(CREATE TABLE IF NOT EXISTS file_metadata (
    file_path TEXT NOT NULL,
    project_id TEXT NOT NULL,
    template_id TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    PRIMARY KEY (project_id, file_path),
    FOREIGN KEY (template_id) REFERENCES metadata_templates(id) ON DELETE SET NULL
))sql"),
    create_table("metadata_fields", R"sql(CREATE TABLE IF NOT EXISTS metadata_fields (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL,
    file_path TEXT NOT NULL,
    field_name TEXT NOT NULL,
    field_type TEXT NOT NULL,
    value_text TEXT,
    value_number REAL,
    value_json TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    FOREIGN KEY (project_id, file_path) REFERENCES file_metadata(project_id, file_path)
        ON DELETE CASCADE
))sql"),
    create_index(
        "metadata_fields", "idx_metadata_fields_file",
        "CREATE INDEX IF NOT EXISTS idx_metadata_fields_file ON metadata_fields(project_id, "
        "file_path)"),
    create_table("file_references", R"sql(CREATE TABLE IF NOT EXISTS file_references (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL,
    source_file TEXT NOT NULL,
    target_file TEXT NOT NULL,
    reference_type TEXT DEFAULT 'link',
    context TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))sql"),
    create_index(
        "file_references", "idx_file_references_source",
        "CREATE INDEX IF NOT EXISTS idx_file_references_source ON file_references(project_id, "
        "source_file)"),
    create_index(
        "file_references", "idx_file_references_target",
        "CREATE INDEX IF NOT EXISTS idx_file_references_target ON file_references(project_id, "
        "target_file)"),

    // Chapters.
    add_column("file_metadata", "chapter_name",
               "ALTER TABLE file_metadata ADD COLUMN chapter_name TEXT"),
    add_column("file_metadata", "chapter_order",
               "ALTER TABLE file_metadata ADD COLUMN chapter_order INTEGER DEFAULT 0"),

    // Writing statistics.
    create_table("writing_sessions", R"sql(CREATE TABLE IF NOT EXISTS writing_sessions (
    file_path TEXT NOT NULL,
    date TEXT NOT NULL, -- local date, YYYY-MM-DD
    words_added INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL, -- RFC 3339; an upsert adds to words_added per file and day
    PRIMARY KEY (file_path, date)
))sql"),
    create_index("writing_sessions", "idx_writing_sessions_date",
                 "CREATE INDEX IF NOT EXISTS idx_writing_sessions_date ON writing_sessions(date)"),
};

// The total equals the three counts below, 8 + 5 + 10 = 23, so the script holds no Migration step.
// Adding a step changes the total and one count, and the build stops until both are adjusted.
static_assert(SCRIPT.size() == 23);
// metadata_fields refers to file_metadata by the pair (project_id, file_path), which works because
// that pair is the parent's primary key. SQLite carries out the ON DELETE actions only on
// connections that have foreign key enforcement switched on.
static_assert(steps_of(SCRIPT, SchemaStepKind::CreateTable) == 8);
// Primary keys bring an index of their own, but one on (file_path, date) cannot seek by date
// alone; idx_writing_sessions_date serves that lookup.
static_assert(steps_of(SCRIPT, SchemaStepKind::CreateIndex) == 5);
// A default given in both CREATE TABLE and ALTER, such as 'full' or 1, has to stay the same in
// both, or new rows would depend on the database's age.
static_assert(steps_of(SCRIPT, SchemaStepKind::AddColumn) == 10);

}  // namespace

// The span views an array of static lifetime whose strings are literals, so it stays valid for the
// whole run and nothing is copied.
std::span<const SchemaStep> schema_script() {
    return SCRIPT;
}

}  // namespace tolvane::project
