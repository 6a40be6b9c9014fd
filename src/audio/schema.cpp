/*
 * Holds the narration's schema as a constant list of steps and hands it out as a span. The steps
 * stand in dependency order, each table ahead of its indexes and added columns, so they have to be
 * applied in sequence. No SQL runs here; the counts by kind are checked at compile time.
 */
#include "audio/schema.hpp"

#include <array>

namespace tolvane::audio {

namespace {

using project::add_column;
using project::create_index;
using project::create_table;
using project::SchemaStepKind;
using project::steps_of;

// CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so a column written into it would
// not reach a database that already has the table; new columns go into add_column steps instead.
// SQLite has no IF NOT EXISTS for ADD COLUMN and refuses a duplicate, so such a step must not run
// where its column exists. The added columns are nullable, which lets them join tables that
// already hold rows; sort_order's default gives those rows 0.
constexpr std::array SCRIPT = {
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
};

// The sum of the counts below: 3 + 4 + 19 = 26. Adding or dropping a step stops the build until
// the figures are changed too.
static_assert(SCRIPT.size() == 26);
static_assert(steps_of(SCRIPT, SchemaStepKind::CreateTable) == 3);
// One for speakers, two for audio_files, one for paragraph_audio. The UNIQUE constraint on
// paragraph_audio brings an index of its own, which is not counted.
static_assert(steps_of(SCRIPT, SchemaStepKind::CreateIndex) == 4);
// Nine for speakers, seven for audio_files, three for paragraph_audio. SQLite appends each added
// column at the end, so table order differs from the records' member order: speakers has color
// before mix_voice, Speaker the reverse. A query read by position should name its columns.
static_assert(steps_of(SCRIPT, SchemaStepKind::AddColumn) == 19);

}  // namespace

std::span<const project::SchemaStep> schema_script() {
    // SCRIPT has static storage, so the span stays valid for the whole run.
    return SCRIPT;
}

}  // namespace tolvane::audio
