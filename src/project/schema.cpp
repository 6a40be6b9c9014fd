#include "project/schema.hpp"

#include <algorithm>
#include <array>

namespace tolvane::project {

namespace {

constexpr SchemaStep table(std::string_view name, std::string_view sql) {
    return {SchemaStepKind::CreateTable, name, {}, sql};
}
constexpr SchemaStep index(std::string_view on_table, std::string_view name, std::string_view sql) {
    return {SchemaStepKind::CreateIndex, on_table, name, sql};
}
constexpr SchemaStep column(std::string_view on_table, std::string_view name,
                            std::string_view sql) {
    return {SchemaStepKind::AddColumn, on_table, name, sql};
}

constexpr std::array SCRIPT = {
    // Chat.
    table("conversations", R"sql(CREATE TABLE IF NOT EXISTS conversations (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL,
    title TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))sql"),
    table("messages", R"sql(CREATE TABLE IF NOT EXISTS messages (
    id TEXT PRIMARY KEY,
    conversation_id TEXT NOT NULL,
    role TEXT NOT NULL,
    content TEXT NOT NULL,
    created_at TEXT NOT NULL,
    FOREIGN KEY (conversation_id) REFERENCES conversations(id) ON DELETE CASCADE
))sql"),
    index("messages", "idx_messages_conversation_id",
          "CREATE INDEX IF NOT EXISTS idx_messages_conversation_id ON messages(conversation_id)"),
    column("messages", "rag_sources", "ALTER TABLE messages ADD COLUMN rag_sources TEXT"),
    column("conversations", "writing_style",
           "ALTER TABLE conversations ADD COLUMN writing_style TEXT NOT NULL DEFAULT 'creative'"),

    // File-tree UI state and project settings.
    table("project_ui_state", R"sql(CREATE TABLE IF NOT EXISTS project_ui_state (
    project_id TEXT PRIMARY KEY,
    last_selected_file_path TEXT,
    expanded_folder_paths TEXT,
    scroll_position INTEGER DEFAULT 0,
    updated_at TEXT NOT NULL
))sql"),
    table("project_settings", R"sql(CREATE TABLE IF NOT EXISTS project_settings (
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
    column("project_settings", "editor_page_width",
           "ALTER TABLE project_settings ADD COLUMN editor_page_width TEXT DEFAULT 'full'"),
    column("project_settings", "enable_audio_enhancement",
           "ALTER TABLE project_settings ADD COLUMN enable_audio_enhancement INTEGER DEFAULT 1"),
    column("project_settings", "image_default_positive",
           "ALTER TABLE project_settings ADD COLUMN image_default_positive TEXT DEFAULT ''"),
    column("project_settings", "image_default_negative",
           "ALTER TABLE project_settings ADD COLUMN image_default_negative TEXT DEFAULT "
           "'face, portrait, closeup, photo, photograph, realistic, 3d render, ugly, deformed, "
           "disfigured, blurry, low quality, bad anatomy, watermark, text, signature, cropped'"),
    column("project_settings", "image_default_aspect_ratio",
           "ALTER TABLE project_settings ADD COLUMN image_default_aspect_ratio TEXT DEFAULT "
           "'landscape'"),
    column("project_settings", "image_default_cfg_scale",
           "ALTER TABLE project_settings ADD COLUMN image_default_cfg_scale REAL DEFAULT 7.5"),
    column("project_settings", "image_default_steps",
           "ALTER TABLE project_settings ADD COLUMN image_default_steps INTEGER DEFAULT 25"),
    column("project_settings", "image_default_style",
           "ALTER TABLE project_settings ADD COLUMN image_default_style TEXT DEFAULT "
           "'fantasy concept art'"),

    // Metadata templates, file metadata and references.
    table("metadata_templates", R"sql(CREATE TABLE IF NOT EXISTS metadata_templates (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL,
    name TEXT NOT NULL,
    description TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))sql"),
    table("template_fields", R"sql(CREATE TABLE IF NOT EXISTS template_fields (
    id TEXT PRIMARY KEY,
    template_id TEXT NOT NULL,
    field_name TEXT NOT NULL,
    field_type TEXT NOT NULL,
    default_value TEXT,
    sort_order INTEGER DEFAULT 0,
    created_at TEXT NOT NULL,
    FOREIGN KEY (template_id) REFERENCES metadata_templates(id) ON DELETE CASCADE
))sql"),
    index("template_fields", "idx_template_fields_template_id",
          "CREATE INDEX IF NOT EXISTS idx_template_fields_template_id ON "
          "template_fields(template_id)"),
    table("file_metadata", R"sql(CREATE TABLE IF NOT EXISTS file_metadata (
    file_path TEXT NOT NULL,
    project_id TEXT NOT NULL,
    template_id TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    PRIMARY KEY (project_id, file_path),
    FOREIGN KEY (template_id) REFERENCES metadata_templates(id) ON DELETE SET NULL
))sql"),
    table("metadata_fields", R"sql(CREATE TABLE IF NOT EXISTS metadata_fields (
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
    index("metadata_fields", "idx_metadata_fields_file",
          "CREATE INDEX IF NOT EXISTS idx_metadata_fields_file ON metadata_fields(project_id, "
          "file_path)"),
    table("file_references", R"sql(CREATE TABLE IF NOT EXISTS file_references (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL,
    source_file TEXT NOT NULL,
    target_file TEXT NOT NULL,
    reference_type TEXT DEFAULT 'link',
    context TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
))sql"),
    index("file_references", "idx_file_references_source",
          "CREATE INDEX IF NOT EXISTS idx_file_references_source ON file_references(project_id, "
          "source_file)"),
    index("file_references", "idx_file_references_target",
          "CREATE INDEX IF NOT EXISTS idx_file_references_target ON file_references(project_id, "
          "target_file)"),

    // Narration.
    table("speakers", R"sql(CREATE TABLE IF NOT EXISTS speakers (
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
    index("speakers", "idx_speakers_project_id",
          "CREATE INDEX IF NOT EXISTS idx_speakers_project_id ON speakers(project_id)"),
    column("speakers", "color", "ALTER TABLE speakers ADD COLUMN color TEXT"),
    column("speakers", "mix_voice", "ALTER TABLE speakers ADD COLUMN mix_voice TEXT"),
    column("speakers", "mix_ratio", "ALTER TABLE speakers ADD COLUMN mix_ratio REAL"),
    column("speakers", "ref_audio_path", "ALTER TABLE speakers ADD COLUMN ref_audio_path TEXT"),
    column("speakers", "fx_reverb_preset", "ALTER TABLE speakers ADD COLUMN fx_reverb_preset TEXT"),
    column("speakers", "fx_reverb_mix", "ALTER TABLE speakers ADD COLUMN fx_reverb_mix REAL"),
    column("speakers", "fx_presence_db", "ALTER TABLE speakers ADD COLUMN fx_presence_db REAL"),
    column("speakers", "fx_normalize", "ALTER TABLE speakers ADD COLUMN fx_normalize INTEGER"),
    column("speakers", "fx_trim_silence",
           "ALTER TABLE speakers ADD COLUMN fx_trim_silence INTEGER"),
    table("audio_files", R"sql(CREATE TABLE IF NOT EXISTS audio_files (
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
    index("audio_files", "idx_audio_files_project_id",
          "CREATE INDEX IF NOT EXISTS idx_audio_files_project_id ON audio_files(project_id)"),
    index("audio_files", "idx_audio_files_speaker_id",
          "CREATE INDEX IF NOT EXISTS idx_audio_files_speaker_id ON audio_files(speaker_id)"),
    column("audio_files", "speaker_name", "ALTER TABLE audio_files ADD COLUMN speaker_name TEXT"),
    column("audio_files", "voice", "ALTER TABLE audio_files ADD COLUMN voice TEXT"),
    column("audio_files", "exaggeration", "ALTER TABLE audio_files ADD COLUMN exaggeration REAL"),
    column("audio_files", "cfg_weight", "ALTER TABLE audio_files ADD COLUMN cfg_weight REAL"),
    column("audio_files", "speed", "ALTER TABLE audio_files ADD COLUMN speed REAL"),
    column("audio_files", "mix_voice", "ALTER TABLE audio_files ADD COLUMN mix_voice TEXT"),
    column("audio_files", "mix_ratio", "ALTER TABLE audio_files ADD COLUMN mix_ratio REAL"),
    table("paragraph_audio", R"sql(CREATE TABLE IF NOT EXISTS paragraph_audio (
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
    index("paragraph_audio", "idx_paragraph_audio_file",
          "CREATE INDEX IF NOT EXISTS idx_paragraph_audio_file ON paragraph_audio(project_id, "
          "file_path)"),
    column("paragraph_audio", "pause_after_secs",
           "ALTER TABLE paragraph_audio ADD COLUMN pause_after_secs REAL"),
    column("paragraph_audio", "override_text",
           "ALTER TABLE paragraph_audio ADD COLUMN override_text TEXT"),
    column("paragraph_audio", "sort_order",
           "ALTER TABLE paragraph_audio ADD COLUMN sort_order INTEGER DEFAULT 0"),

    // Chapters.
    column("file_metadata", "chapter_name",
           "ALTER TABLE file_metadata ADD COLUMN chapter_name TEXT"),
    column("file_metadata", "chapter_order",
           "ALTER TABLE file_metadata ADD COLUMN chapter_order INTEGER DEFAULT 0"),

    // Writing statistics.
    table("writing_sessions", R"sql(CREATE TABLE IF NOT EXISTS writing_sessions (
    file_path TEXT NOT NULL,
    date TEXT NOT NULL, -- local date, YYYY-MM-DD
    words_added INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL, -- RFC 3339; an upsert adds to words_added per file and day
    PRIMARY KEY (file_path, date)
))sql"),
    index("writing_sessions", "idx_writing_sessions_date",
          "CREATE INDEX IF NOT EXISTS idx_writing_sessions_date ON writing_sessions(date)"),

    // Tables of the earlier scene-image storyboard, kept in every database.
    table("chapter_scenes", R"sql(CREATE TABLE IF NOT EXISTS chapter_scenes (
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
    column("chapter_scenes", "scene_context",
           "ALTER TABLE chapter_scenes ADD COLUMN scene_context TEXT"),
    // Rows written with the old default sampler settings move to the new ones.
    SchemaStep{SchemaStepKind::Migration,
               "chapter_scenes",
               {},
               "UPDATE chapter_scenes SET steps = 4, cfg_scale = 1.0 "
               "WHERE steps = 25 AND cfg_scale = 7.5",
               "SELECT 1 FROM chapter_scenes WHERE steps = 25 AND cfg_scale = 7.5 LIMIT 1"},
    index("chapter_scenes", "idx_chapter_scenes_file",
          "CREATE INDEX IF NOT EXISTS idx_chapter_scenes_file ON chapter_scenes(project_id, "
          "file_path)"),
    table("scene_images", R"sql(CREATE TABLE IF NOT EXISTS scene_images (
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
    index("scene_images", "idx_scene_images_scene",
          "CREATE INDEX IF NOT EXISTS idx_scene_images_scene ON scene_images(chapter_scene_id)"),
    index(
        "scene_images", "idx_scene_images_file",
        "CREATE INDEX IF NOT EXISTS idx_scene_images_file ON scene_images(project_id, file_path)"),
    table("storyboard_settings", R"sql(CREATE TABLE IF NOT EXISTS storyboard_settings (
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
    table("project_characters", R"sql(CREATE TABLE IF NOT EXISTS project_characters (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    project_id TEXT NOT NULL,
    name TEXT NOT NULL,
    visual_description TEXT NOT NULL,
    created_at TEXT DEFAULT (datetime('now')),
    updated_at TEXT DEFAULT (datetime('now'))
))sql"),
    index("project_characters", "idx_project_characters_project",
          "CREATE INDEX IF NOT EXISTS idx_project_characters_project ON "
          "project_characters(project_id)"),
    table("chapter_storyboard_meta", R"sql(CREATE TABLE IF NOT EXISTS chapter_storyboard_meta (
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
    table("assets", R"sql(CREATE TABLE IF NOT EXISTS assets (
    id TEXT PRIMARY KEY NOT NULL,
    project_id TEXT NOT NULL,
    asset_type TEXT NOT NULL CHECK (asset_type IN ('character', 'location', 'item')),
    current_version_id TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    schema_version INTEGER NOT NULL DEFAULT 1
))sql"),
    index("assets", "idx_assets_project",
          "CREATE INDEX IF NOT EXISTS idx_assets_project ON assets(project_id)"),
    table("asset_versions", R"sql(CREATE TABLE IF NOT EXISTS asset_versions (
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
    index("asset_versions", "idx_asset_versions_asset",
          "CREATE INDEX IF NOT EXISTS idx_asset_versions_asset ON asset_versions(asset_id)"),
    column("asset_versions", "template_enabled",
           "ALTER TABLE asset_versions ADD COLUMN template_enabled INTEGER NOT NULL DEFAULT 0"),
    column("asset_versions", "template_fields",
           "ALTER TABLE asset_versions ADD COLUMN template_fields TEXT"),
    column("asset_versions", "label",
           "ALTER TABLE asset_versions ADD COLUMN label TEXT NOT NULL DEFAULT ''"),
    column("asset_versions", "shot_prompt",
           "ALTER TABLE asset_versions ADD COLUMN shot_prompt TEXT NOT NULL DEFAULT ''"),
    column("asset_versions", "promptkit_json",
           "ALTER TABLE asset_versions ADD COLUMN promptkit_json TEXT"),
    table("asset_categories", R"sql(CREATE TABLE IF NOT EXISTS asset_categories (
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
    index(
        "asset_categories", "idx_asset_categories_project",
        "CREATE INDEX IF NOT EXISTS idx_asset_categories_project ON asset_categories(project_id)"),
    // The index below needs this column, so the order of the two matters.
    column("assets", "category_id", "ALTER TABLE assets ADD COLUMN category_id TEXT"),
    index("assets", "idx_assets_category",
          "CREATE INDEX IF NOT EXISTS idx_assets_category ON assets(category_id)"),
    table("asset_reference_images", R"sql(CREATE TABLE IF NOT EXISTS asset_reference_images (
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
    column("asset_reference_images", "backend",
           "ALTER TABLE asset_reference_images ADD COLUMN backend TEXT NOT NULL DEFAULT 'cloud'"),
    column("asset_reference_images", "workflow_id",
           "ALTER TABLE asset_reference_images ADD COLUMN workflow_id TEXT"),
    column("asset_reference_images", "workflow_hash",
           "ALTER TABLE asset_reference_images ADD COLUMN workflow_hash TEXT"),
    index("asset_reference_images", "idx_asset_reference_images_version",
          "CREATE INDEX IF NOT EXISTS idx_asset_reference_images_version ON "
          "asset_reference_images(asset_version_id)"),
    // At most one starred image per version.
    index("asset_reference_images", "uniq_asset_reference_starred",
          "CREATE UNIQUE INDEX IF NOT EXISTS uniq_asset_reference_starred ON "
          "asset_reference_images(asset_version_id) WHERE starred = 1"),

    // Storyboard shots and their generations.
    table("storyboard_shots", R"sql(CREATE TABLE IF NOT EXISTS storyboard_shots (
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
    column("storyboard_shots", "subject_reference_image_id",
           "ALTER TABLE storyboard_shots ADD COLUMN subject_reference_image_id TEXT"),
    column("storyboard_shots", "location_asset_version_id",
           "ALTER TABLE storyboard_shots ADD COLUMN location_asset_version_id TEXT"),
    column("storyboard_shots", "location_reference_image_id",
           "ALTER TABLE storyboard_shots ADD COLUMN location_reference_image_id TEXT"),
    column("storyboard_shots", "prompt_text",
           "ALTER TABLE storyboard_shots ADD COLUMN prompt_text TEXT NOT NULL DEFAULT ''"),
    column("storyboard_shots", "title",
           "ALTER TABLE storyboard_shots ADD COLUMN title TEXT NOT NULL DEFAULT ''"),
    column("storyboard_shots", "style_id",
           "ALTER TABLE storyboard_shots ADD COLUMN style_id TEXT NOT NULL DEFAULT ''"),
    column("storyboard_shots", "promptkit_mode",
           "ALTER TABLE storyboard_shots ADD COLUMN promptkit_mode INTEGER NOT NULL DEFAULT 0"),
    column("storyboard_shots", "promptkit_shot",
           "ALTER TABLE storyboard_shots ADD COLUMN promptkit_shot TEXT NOT NULL DEFAULT ''"),
    column("storyboard_shots", "camera_height",
           "ALTER TABLE storyboard_shots ADD COLUMN camera_height TEXT NOT NULL DEFAULT 'none'"),
    column("storyboard_shots", "subject_placement",
           "ALTER TABLE storyboard_shots ADD COLUMN subject_placement TEXT NOT NULL DEFAULT "
           "'none'"),
    column("storyboard_shots", "subject_pose",
           "ALTER TABLE storyboard_shots ADD COLUMN subject_pose TEXT NOT NULL DEFAULT ''"),
    column("storyboard_shots", "subject_scale",
           "ALTER TABLE storyboard_shots ADD COLUMN subject_scale TEXT NOT NULL DEFAULT 'none'"),
    column("storyboard_shots", "anchor_position",
           "ALTER TABLE storyboard_shots ADD COLUMN anchor_position TEXT NOT NULL DEFAULT "
           "'start'"),
    index("storyboard_shots", "idx_storyboard_shots_file",
          "CREATE INDEX IF NOT EXISTS idx_storyboard_shots_file ON storyboard_shots(project_id, "
          "file_path)"),
    table("promptkit_style_bible", R"sql(CREATE TABLE IF NOT EXISTS promptkit_style_bible (
    project_id TEXT PRIMARY KEY,
    json TEXT NOT NULL,
    updated_at TEXT NOT NULL
))sql"),
    table("storyboard_shot_items", R"sql(CREATE TABLE IF NOT EXISTS storyboard_shot_items (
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
    column("storyboard_shot_items", "role",
           "ALTER TABLE storyboard_shot_items ADD COLUMN role TEXT NOT NULL DEFAULT 'item'"),
    column("storyboard_shot_items", "placement",
           "ALTER TABLE storyboard_shot_items ADD COLUMN placement TEXT NOT NULL DEFAULT 'none'"),
    column("storyboard_shot_items", "pose",
           "ALTER TABLE storyboard_shot_items ADD COLUMN pose TEXT NOT NULL DEFAULT ''"),
    index("storyboard_shot_items", "idx_storyboard_shot_items_shot",
          "CREATE INDEX IF NOT EXISTS idx_storyboard_shot_items_shot ON "
          "storyboard_shot_items(shot_id)"),
    table("storyboard_shot_generations",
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
    column("storyboard_shot_generations", "refs_used",
           "ALTER TABLE storyboard_shot_generations ADD COLUMN refs_used INTEGER NOT NULL "
           "DEFAULT 0"),
    column("storyboard_shot_generations", "steps_used",
           "ALTER TABLE storyboard_shot_generations ADD COLUMN steps_used INTEGER"),
    column("storyboard_shot_generations", "backend",
           "ALTER TABLE storyboard_shot_generations ADD COLUMN backend TEXT NOT NULL DEFAULT "
           "'cloud'"),
    column("storyboard_shot_generations", "workflow_id",
           "ALTER TABLE storyboard_shot_generations ADD COLUMN workflow_id TEXT"),
    column("storyboard_shot_generations", "workflow_hash",
           "ALTER TABLE storyboard_shot_generations ADD COLUMN workflow_hash TEXT"),
    index("storyboard_shot_generations", "idx_storyboard_shot_generations_shot",
          "CREATE INDEX IF NOT EXISTS idx_storyboard_shot_generations_shot ON "
          "storyboard_shot_generations(shot_id)"),
    table("storyboard_shot_video_generations",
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
    index("storyboard_shot_video_generations", "idx_shot_video_generations_shot",
          "CREATE INDEX IF NOT EXISTS idx_shot_video_generations_shot ON "
          "storyboard_shot_video_generations(shot_id)"),
    column("storyboard_shots", "chosen_video_generation_id",
           "ALTER TABLE storyboard_shots ADD COLUMN chosen_video_generation_id TEXT"),
    column("storyboard_shots", "pair_split_secs",
           "ALTER TABLE storyboard_shots ADD COLUMN pair_split_secs REAL"),
    // The ComfyUI prompt a render queued: start-up cancels it when the process ended first.
    column("storyboard_shot_generations", "comfy_prompt_id",
           "ALTER TABLE storyboard_shot_generations ADD COLUMN comfy_prompt_id TEXT"),
    column("storyboard_shot_video_generations", "comfy_prompt_id",
           "ALTER TABLE storyboard_shot_video_generations ADD COLUMN comfy_prompt_id TEXT"),
    column("asset_reference_images", "comfy_prompt_id",
           "ALTER TABLE asset_reference_images ADD COLUMN comfy_prompt_id TEXT"),
};

constexpr auto count_of(SchemaStepKind kind) {
    return std::count_if(SCRIPT.begin(), SCRIPT.end(),
                         [kind](const SchemaStep& step) { return step.kind == kind; });
}
static_assert(SCRIPT.size() == 119);
static_assert(count_of(SchemaStepKind::CreateTable) == 27);
static_assert(count_of(SchemaStepKind::CreateIndex) == 24);
static_assert(count_of(SchemaStepKind::AddColumn) == 67);
static_assert(count_of(SchemaStepKind::Migration) == 1);

}  // namespace

std::span<const SchemaStep> schema_script() {
    return SCRIPT;
}

}  // namespace tolvane::project
