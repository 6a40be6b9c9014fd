/*
 * Mirrors rows of three project tables as plain structs and tells the JSON codec how to write
 * them. For each struct the Boost.Describe macro lists the members, and a constexpr json_record
 * overload, chosen by a std::type_identity tag, gives the casing and the members to skip. Each
 * std::optional member carries SkipIfAbsent, so a new one has to be entered in the struct, the
 * macro and json_record alike. Nothing here touches the database; the tables themselves come from
 * schema_script.
 */
#pragma once
// The narration records that cross the interface, with camelCase keys: the
// project's speakers, the narration state of each paragraph and the generated
// audio clips. Every absent optional value is left out of the JSON object.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"

namespace tolvane::audio {

// One row of `speakers` (its chunk_size and gpu_only columns do not cross the
// interface; the INTEGER fx flags appear as booleans).
struct Speaker {
    std::string id;
    std::string project_id;
    // The table sets no uniqueness on names, so two speakers of a project may share one; only the
    // id tells them apart.
    std::string name;
    std::optional<std::string> voice;
    std::optional<double> exaggeration;
    std::optional<double> cfg_weight;
    std::optional<std::string> mix_voice;
    std::optional<double> mix_ratio;
    std::optional<double> speed;
    std::optional<std::string> color;
    std::optional<std::string> ref_audio_path;
    std::optional<std::string> fx_reverb_preset;
    std::optional<double> fx_reverb_mix;
    std::optional<double> fx_presence_db;
    // Three states: an absent flag means that nothing was chosen and differs from a stored false,
    // so the key is missing, true or false.
    std::optional<bool> fx_normalize;
    std::optional<bool> fx_trim_silence;
    std::string created_at;
    std::string updated_at;
};
BOOST_DESCRIBE_STRUCT(Speaker, (),
                      (id, project_id, name, voice, exaggeration, cfg_weight, mix_voice, mix_ratio,
                       speed, color, ref_audio_path, fx_reverb_preset, fx_reverb_mix,
                       fx_presence_db, fx_normalize, fx_trim_silence, created_at, updated_at))

constexpr auto json_record(std::type_identity<Speaker>) {
    using json::Flag;
    // Camel casing turns project_id into "projectId" and fx_presence_db into "fxPresenceDb". The
    // 13 optional members are listed here; the other five are plain strings, so their keys are
    // written for every speaker.
    return json::record(
        {.casing = json::Casing::Camel}, json::field("voice", Flag::SkipIfAbsent),
        json::field("exaggeration", Flag::SkipIfAbsent),
        json::field("cfg_weight", Flag::SkipIfAbsent), json::field("mix_voice", Flag::SkipIfAbsent),
        json::field("mix_ratio", Flag::SkipIfAbsent), json::field("speed", Flag::SkipIfAbsent),
        json::field("color", Flag::SkipIfAbsent), json::field("ref_audio_path", Flag::SkipIfAbsent),
        json::field("fx_reverb_preset", Flag::SkipIfAbsent),
        json::field("fx_reverb_mix", Flag::SkipIfAbsent),
        json::field("fx_presence_db", Flag::SkipIfAbsent),
        json::field("fx_normalize", Flag::SkipIfAbsent),
        json::field("fx_trim_silence", Flag::SkipIfAbsent));
}

// One row of `paragraph_audio`. "wordTimings" carries the column's text as one
// JSON string, whatever structure that text holds.
struct ParagraphAudio {
    std::string id;
    std::string project_id;
    std::string file_path;
    // Together with project_id and file_path this is unique in the table, so a paragraph of a file
    // has one row at most.
    std::string paragraph_id;
    std::string text_hash;
    std::string status;
    // No foreign key stands behind this column, so the id may name a speaker that is gone, unlike
    // AudioFile::speaker_id, which references speakers(id).
    std::optional<std::string> speaker_id;
    std::optional<std::string> audio_file_path;
    std::optional<std::int64_t> file_size;
    std::optional<double> duration_secs;
    std::optional<std::string> word_timings;
    std::optional<std::string> error_message;
    std::optional<std::string> rendered_at;
    std::optional<double> pause_after_secs;
    std::optional<std::string> override_text;
    // A plain number starting at 0, the column's own default, so "sortOrder" is written even when
    // no order was set.
    std::int32_t sort_order = 0;
    std::string created_at;
    std::string updated_at;
};
BOOST_DESCRIBE_STRUCT(ParagraphAudio, (),
                      (id, project_id, file_path, paragraph_id, text_hash, status, speaker_id,
                       audio_file_path, file_size, duration_secs, word_timings, error_message,
                       rendered_at, pause_after_secs, override_text, sort_order, created_at,
                       updated_at))

constexpr auto json_record(std::type_identity<ParagraphAudio>) {
    using json::Flag;
    return json::record({.casing = json::Casing::Camel},
                        json::field("speaker_id", Flag::SkipIfAbsent),
                        json::field("audio_file_path", Flag::SkipIfAbsent),
                        json::field("file_size", Flag::SkipIfAbsent),
                        json::field("duration_secs", Flag::SkipIfAbsent),
                        json::field("word_timings", Flag::SkipIfAbsent),
                        json::field("error_message", Flag::SkipIfAbsent),
                        json::field("rendered_at", Flag::SkipIfAbsent),
                        json::field("pause_after_secs", Flag::SkipIfAbsent),
                        json::field("override_text", Flag::SkipIfAbsent));
}

// One row of `audio_files` (there is no "updatedAt").
struct AudioFile {
    std::string id;
    std::string project_id;
    // References speakers(id) with ON DELETE CASCADE: where the connection enforces foreign keys,
    // deleting the speaker deletes its clip rows, but not the files at file_path.
    std::string speaker_id;
    std::string prompt_text;
    std::string file_path;
    std::int64_t file_size = 0;
    std::optional<double> duration_secs;
    std::string format;
    std::string created_at;
    // From here on the members match columns that the schema script adds after creating the table.
    // They are nullable, so a row stored before such a column was added has no value there and its
    // JSON lacks the key.
    std::optional<std::string> speaker_name;
    std::optional<std::string> voice;
    std::optional<double> exaggeration;
    std::optional<double> cfg_weight;
    std::optional<std::string> mix_voice;
    std::optional<double> mix_ratio;
    std::optional<double> speed;
};
BOOST_DESCRIBE_STRUCT(AudioFile, (),
                      (id, project_id, speaker_id, prompt_text, file_path, file_size, duration_secs,
                       format, created_at, speaker_name, voice, exaggeration, cfg_weight, mix_voice,
                       mix_ratio, speed))

constexpr auto json_record(std::type_identity<AudioFile>) {
    using json::Flag;
    return json::record(
        {.casing = json::Casing::Camel}, json::field("duration_secs", Flag::SkipIfAbsent),
        json::field("speaker_name", Flag::SkipIfAbsent), json::field("voice", Flag::SkipIfAbsent),
        json::field("exaggeration", Flag::SkipIfAbsent),
        json::field("cfg_weight", Flag::SkipIfAbsent), json::field("mix_voice", Flag::SkipIfAbsent),
        json::field("mix_ratio", Flag::SkipIfAbsent), json::field("speed", Flag::SkipIfAbsent));
}

}  // namespace tolvane::audio
