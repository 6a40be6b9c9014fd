#include "project/schema.hpp"

#include <algorithm>
#include <array>

namespace tolvane::project {

namespace {

constexpr std::array SCRIPT = {
    // Chat.
    create_table("conversations", R"sql(CREATE TABLE IF NOT EXISTS conversations (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL,
    title TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))sql"),
    create_table("messages", R"sql(CREATE TABLE IF NOT EXISTS messages (
    id TEXT PRIMARY KEY,
    conversation_id TEXT NOT NULL,
    role TEXT NOT NULL,
    content TEXT NOT NULL,
    created_at TEXT NOT NULL,
    FOREIGN KEY (conversation_id) REFERENCES conversations(id) ON DELETE CASCADE
))sql"),
    create_index(
        "messages", "idx_messages_conversation_id",
        "CREATE INDEX IF NOT EXISTS idx_messages_conversation_id ON messages(conversation_id)"),
    add_column("messages", "rag_sources", "ALTER TABLE messages ADD COLUMN rag_sources TEXT"),
    add_column(
        "conversations", "writing_style",
        "ALTER TABLE conversations ADD COLUMN writing_style TEXT NOT NULL DEFAULT 'creative'"),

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

    // Narration.
    create_table("speakers", R"sql(CREATE TABLE IF NOT EXISTS speakers (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL,
    name TEXT NOT NULL,
    voice TEXT,
    exaggeration REAL,
    cfg_weight REAL,
    speed REAL,
    chunk_size INTEGER,
    gpu_only INTEGER DEFAULT 0,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))sql"),
    create_index("speakers", "idx_speakers_project_id",
                 "CREATE INDEX IF NOT EXISTS idx_speakers_project_id ON speakers(project_id)"),
    add_column("speakers", "color", "ALTER TABLE speakers ADD COLUMN color TEXT"),
    add_column("speakers", "mix_voice", "ALTER TABLE speakers ADD COLUMN mix_voice TEXT"),
    add_column("speakers", "mix_ratio", "ALTER TABLE speakers ADD COLUMN mix_ratio REAL"),
    add_column("speakers", "ref_audio_path", "ALTER TABLE speakers ADD COLUMN ref_audio_path TEXT"),
    add_column("speakers", "fx_reverb_preset",
               "ALTER TABLE speakers ADD COLUMN fx_reverb_preset TEXT"),
    add_column("speakers", "fx_reverb_mix", "ALTER TABLE speakers ADD COLUMN fx_reverb_mix REAL"),
    add_column("speakers", "fx_presence_db", "ALTER TABLE speakers ADD COLUMN fx_presence_db REAL"),
    add_column("speakers", "fx_normalize", "ALTER TABLE speakers ADD COLUMN fx_normalize INTEGER"),
    add_column("speakers", "fx_trim_silence",
               "ALTER TABLE speakers ADD COLUMN fx_trim_silence INTEGER"),
    create_table("audio_files", R"sql(CREATE TABLE IF NOT EXISTS audio_files (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL,
    speaker_id TEXT NOT NULL,
    prompt_text TEXT NOT NULL,
    file_path TEXT NOT NULL,
    file_size INTEGER NOT NULL,
    duration_secs REAL,
    format TEXT NOT NULL DEFAULT 'wav',
    created_at TEXT NOT NULL,
    FOREIGN KEY (speaker_id) REFERENCES speakers(id) ON DELETE CASCADE
))sql"),
    create_index(
        "audio_files", "idx_audio_files_project_id",
        "CREATE INDEX IF NOT EXISTS idx_audio_files_project_id ON audio_files(project_id)"),
    create_index(
        "audio_files", "idx_audio_files_speaker_id",
        "CREATE INDEX IF NOT EXISTS idx_audio_files_speaker_id ON audio_files(speaker_id)"),
    add_column("audio_files", "speaker_name",
               "ALTER TABLE audio_files ADD COLUMN speaker_name TEXT"),
    add_column("audio_files", "voice", "ALTER TABLE audio_files ADD COLUMN voice TEXT"),
    add_column("audio_files", "exaggeration",
               "ALTER TABLE audio_files ADD COLUMN exaggeration REAL"),
    add_column("audio_files", "cfg_weight", "ALTER TABLE audio_files ADD COLUMN cfg_weight REAL"),
    add_column("audio_files", "speed", "ALTER TABLE audio_files ADD COLUMN speed REAL"),
    add_column("audio_files", "mix_voice", "ALTER TABLE audio_files ADD COLUMN mix_voice TEXT"),
    add_column("audio_files", "mix_ratio", "ALTER TABLE audio_files ADD COLUMN mix_ratio REAL"),
    create_table("paragraph_audio", R"sql(CREATE TABLE IF NOT EXISTS paragraph_audio (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL,
    file_path TEXT NOT NULL,
    paragraph_id TEXT NOT NULL,
    text_hash TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'pending',
    speaker_id TEXT,
    audio_file_path TEXT,
    file_size INTEGER,
    duration_secs REAL,
    word_timings TEXT,
    error_message TEXT,
    rendered_at TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    UNIQUE (project_id, file_path, paragraph_id)
))sql"),
    create_index(
        "paragraph_audio", "idx_paragraph_audio_file",
        "CREATE INDEX IF NOT EXISTS idx_paragraph_audio_file ON paragraph_audio(project_id, "
        "file_path)"),
    add_column("paragraph_audio", "pause_after_secs",
               "ALTER TABLE paragraph_audio ADD COLUMN pause_after_secs REAL"),
    add_column("paragraph_audio", "override_text",
               "ALTER TABLE paragraph_audio ADD COLUMN override_text TEXT"),
    add_column("paragraph_audio", "sort_order",
               "ALTER TABLE paragraph_audio ADD COLUMN sort_order INTEGER DEFAULT 0"),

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

    // The prompt kit's style bible.
    create_table("promptkit_style_bible", R"sql(CREATE TABLE IF NOT EXISTS promptkit_style_bible (
    project_id TEXT PRIMARY KEY,
    json TEXT NOT NULL,
    updated_at TEXT NOT NULL
))sql"),
};

constexpr auto count_of(SchemaStepKind kind) {
    return std::count_if(SCRIPT.begin(), SCRIPT.end(),
                         [kind](const SchemaStep& step) { return step.kind == kind; });
}
static_assert(SCRIPT.size() == 55);
static_assert(count_of(SchemaStepKind::CreateTable) == 14);
static_assert(count_of(SchemaStepKind::CreateIndex) == 10);
static_assert(count_of(SchemaStepKind::AddColumn) == 31);

}  // namespace

std::span<const SchemaStep> schema_script() {
    return SCRIPT;
}

}  // namespace tolvane::project
