/*
 * Holds the messages of a start, poll and delete cycle for narration, plus the call that creates
 * or changes a speaker. A caller first needs a speaker id, from upsert_speaker or from the
 * speakers list in NarrationResult, and passes it in NarrateFileParams. NarrationJobResult then
 * tells whether a run was started, and NarrationResult is polled until `running` is false.
 * Paragraph ids link the steps, because the ids reported there are the ones the narrate and delete
 * requests accept. Rules for missing members let replies from older desktop builds still be read,
 * with the member initializers filling the gaps.
 */
#pragma once
// Records of the narration tools (narrate_file, get_narration,
// delete_narration) and of upsert_speaker. NarrationParagraph is the bridge's
// own; the routes of the others are not served by the bridge yet, so they
// stay the sidecar's (the audio module's records are the interface's,
// camelCase, and not these).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "servers/shared/wire/narration_paragraph.hpp"
#include "servers/tolvane-mcp/records/record_rules.hpp"

// Declared in the shared record's namespace, where the schema generator looks
// it up.
namespace tolvane::wire {

// Argument-dependent lookup goes by the namespace where NarrationParagraph is defined, and the
// using-declaration further down doesn't change that. Moving this function into the records
// namespace would hide it from such a lookup. The helpers need the mcp:: prefix because this
// namespace is outside tolvane::mcp.
constexpr auto schema_notes(std::type_identity<NarrationParagraph>) {
    return mcp::notes(
        "One paragraph's narration state.",
        mcp::note("paragraph_id",
                  "The id `narrate_file` and `delete_narration` take. Same id `read_file`\nand "
                  "`write_file` return."),
        mcp::note(
            "status",
            "`pending` (never narrated), `rendering` (in flight), `rendered` (audio\nmatches the "
            "file's CURRENT text), `stale` (the text changed after it was\nnarrated), or `error` "
            "(the last attempt failed — see `error_message`)."),
        mcp::note(
            "text_hash",
            "Fingerprint of the paragraph's text as it was when the audio was made.\nStaleness is "
            "decided by comparing it against the file's current text."),
        mcp::note(
            "audio_path",
            "Absolute path to the rendered WAV. Present once the paragraph has been\nnarrated; "
            "readable directly."),
        mcp::note("error_message", "Why this paragraph's last attempt failed, when one did."),
        mcp::note("sort_order", "Document order, 0-based."),
        mcp::note("pause_after_secs", "Silence the user added after this paragraph, in seconds."));
}

}  // namespace tolvane::wire

namespace tolvane::mcp::records {

using wire::NarrationParagraph;

// Shared by the narrate, get and delete requests so their wording can't drift apart. It views a
// string literal, which lives for the whole program, so the constexpr notes can refer to it
// without owning a copy.
inline constexpr std::string_view MARKDOWN_PATH_NOTE = "Project-relative path of a markdown file.";

struct NarrateFileParams {
    std::string project_id;
    std::string file_path;
    std::string speaker_id;
    // No value means the whole file. An empty list is a different value, so code that passes this
    // on should keep the two apart.
    std::optional<std::vector<std::string>> paragraph_ids;
    bool force = false;
};
BOOST_DESCRIBE_STRUCT(NarrateFileParams, (),
                      (project_id, file_path, speaker_id, paragraph_ids, force))
constexpr auto json_record(std::type_identity<NarrateFileParams>) {
    // `force` falls back to its initializer, false, so a repeated call without it leaves finished
    // audio alone. paragraph_ids has no fallback value and simply stays unset.
    return json::record(TOOL_RECORD, absent_ok("paragraph_ids"), defaulted("force"));
}
constexpr auto schema_notes(std::type_identity<NarrateFileParams>) {
    return notes(
        "", note("file_path", MARKDOWN_PATH_NOTE),
        note("speaker_id",
             "Which voice to narrate with — an `id` from `get_narration`'s `speakers`."),
        note("paragraph_ids",
             "Narrate only these paragraphs (ids from `read_file` /`write_file` /\n"
             "`get_narration`). Omit to cover the whole file."),
        note("force",
             "Re-narrate paragraphs that are already rendered. Defaults to false,\nwhich leaves "
             "existing audio alone."));
}

struct GetNarrationParams {
    std::string project_id;
    std::string file_path;
};
BOOST_DESCRIBE_STRUCT(GetNarrationParams, (), (project_id, file_path))
constexpr auto schema_notes(std::type_identity<GetNarrationParams>) {
    return notes("", note("file_path", MARKDOWN_PATH_NOTE));
}

struct DeleteNarrationParams {
    std::string project_id;
    std::string file_path;
    // An absent list widens the call to all of the file's audio. Dropping a list because it is
    // empty would therefore turn a request that names no paragraphs into one that deletes
    // everything.
    std::optional<std::vector<std::string>> paragraph_ids;
};
BOOST_DESCRIBE_STRUCT(DeleteNarrationParams, (), (project_id, file_path, paragraph_ids))
constexpr auto json_record(std::type_identity<DeleteNarrationParams>) {
    return json::record(TOOL_RECORD, absent_ok("paragraph_ids"));
}
constexpr auto schema_notes(std::type_identity<DeleteNarrationParams>) {
    return notes("", note("file_path", MARKDOWN_PATH_NOTE),
                 note("paragraph_ids",
                      "Delete only these paragraphs' audio. Omit to delete all of the file's."));
}

// The last three counters split up `total`. For example, with 10 paragraphs in scope, 6 already
// rendered and 1 being rendered elsewhere, queued is 3. With `force` the 6 would be queued too,
// giving 9.
struct NarrationJobResult {
    std::string status;
    std::uint64_t total = 0;
    std::uint64_t queued = 0;
    std::uint64_t skipped_rendered = 0;
    std::uint64_t skipped_in_progress = 0;
};
BOOST_DESCRIBE_STRUCT(NarrationJobResult, (),
                      (status, total, queued, skipped_rendered, skipped_in_progress))
constexpr auto json_record(std::type_identity<NarrationJobResult>) {
    // Only this counter may be missing. It then reads as 0, so with an older desktop build queued
    // and skipped_rendered may add up to less than total, and the difference should not be taken
    // for an error.
    return json::record(TOOL_RECORD, defaulted("skipped_in_progress"));
}
constexpr auto schema_notes(std::type_identity<NarrationJobResult>) {
    return notes(
        "",
        note("status",
             "`\"started\"` — a run is now in flight, poll `get_narration`. "
             "Or\n`\"nothing_to_do\"` — "
             "every paragraph in scope was already narrated, no\nrun was started, and polling "
             "would never show one."),
        note("total", "Paragraphs in scope: the requested subset, or the whole file."),
        note("queued", "Of those, how many this run will narrate."),
        note("skipped_rendered",
             "Of those, how many were left alone because they are already rendered\n(pass "
             "`force: true` to include them)."),
        note("skipped_in_progress",
             "Of those, how many were left alone because something else was already\nrendering "
             "them — the user in Tolvane Studio's Audio editor, or an\nearlier run. Poll "
             "get_narration and narrate them afterwards if they\nstill need it; do not reach for "
             "`force`, which would render the same\nparagraph twice at once.\n\nDefaults to 0 "
             "against a desktop build that predates the field."));
}

// Covers a failure of the run as a whole; one that belongs to a single paragraph is reported in
// that paragraph's error_message. Both members are plain strings, so "no error" is expressed by
// the optional around this record in NarrationResult.
struct NarrationJobError {
    std::string error_code;
    std::string message;
};
BOOST_DESCRIBE_STRUCT(NarrationJobError, (), (error_code, message))
constexpr auto schema_notes(std::type_identity<NarrationJobError>) {
    return notes(
        "Why the last narration run for this file stopped, when it stopped for a\nreason no "
        "single paragraph records (the engine wasn't loaded, the speaker\nwas deleted mid-run).");
}

struct NarrationSpeaker {
    std::string id;
    std::string name;
    // Unset when no voice is given for the speaker. The rule below leaves the key out in that
    // case, so readers have to check for a value before using it.
    std::optional<std::string> voice;
};
BOOST_DESCRIBE_STRUCT(NarrationSpeaker, (), (id, name, voice))
constexpr auto json_record(std::type_identity<NarrationSpeaker>) {
    return json::record(TOOL_RECORD, absent_ok("voice"));
}
constexpr auto schema_notes(std::type_identity<NarrationSpeaker>) {
    return notes(
        "A voice configured in this project. Made with `upsert_speaker`, or by the\nuser in "
        "Tolvane Studio's Audio editor.",
        note("id", "Pass this as `narrate_file`'s `speaker_id`."));
}

struct NarrationResult {
    bool running = false;
    // Independent of `running`: once polling ends, this has to be looked at as well, because false
    // says only that the run is over and not that it succeeded.
    std::optional<NarrationJobError> job_error;
    std::vector<NarrationParagraph> paragraphs;
    std::vector<NarrationSpeaker> speakers;
    // False is also what an older build's missing field becomes, so it can mean "switched off" or
    // "not reported".
    bool tts_enabled = false;
};
BOOST_DESCRIBE_STRUCT(NarrationResult, (), (running, job_error, paragraphs, speakers, tts_enabled))
constexpr auto json_record(std::type_identity<NarrationResult>) {
    // `running` has an initializer but no entry here, unlike tts_enabled. Defaulting it would make
    // a reply without the field look like a finished run and end the polling early.
    return json::record(TOOL_RECORD, absent_ok("job_error"), defaulted("paragraphs"),
                        defaulted("speakers"), defaulted("tts_enabled"));
}
constexpr auto schema_notes(std::type_identity<NarrationResult>) {
    return notes(
        "",
        note("running",
             "True while a narration run is in flight for this file. Poll until it is\nfalse; that "
             "is the only completion signal."),
        note("paragraphs",
             "One entry per addressable paragraph that has narration bookkeeping, in\ndocument "
             "order. Empty for a file nobody has narrated yet."),
        note("speakers",
             "The project's speakers. Empty means nothing can be narrated yet — make\none with "
             "`upsert_speaker`."),
        note(
            "tts_enabled",
            "Whether this PROJECT has text-to-speech switched on. False means\n`narrate_file` will "
            "refuse with `tts_disabled`, because the audio would\nbe invisible in Tolvane Studio; "
            "`set_project_settings` turns it on.\nDefaults to false against a desktop build that "
            "predates the field."));
}

struct DeleteNarrationResult {
    // Counts paragraphs that had audio, not paragraphs requested. Naming 5 paragraphs of which 2
    // had audio gives 2, and 0 is an ordinary result.
    std::uint64_t deleted = 0;
};
BOOST_DESCRIBE_STRUCT(DeleteNarrationResult, (), (deleted))
constexpr auto schema_notes(std::type_identity<DeleteNarrationResult>) {
    return notes("", note("deleted", "How many paragraphs had generated audio removed."));
}

struct UpsertSpeakerParams {
    std::string project_id;
    // Decides what the call does: without a value a new speaker is created, with one that speaker
    // is changed. Losing the id on the way would add a second speaker instead of updating the
    // first.
    std::optional<std::string> speaker_id;
    std::string name;
    // On an update, no value means "keep the current voice", so an empty string must not be put in
    // its place.
    std::optional<std::string> voice;
    std::optional<double> speed;
};
BOOST_DESCRIBE_STRUCT(UpsertSpeakerParams, (), (project_id, speaker_id, name, voice, speed))
constexpr auto json_record(std::type_identity<UpsertSpeakerParams>) {
    // The three optional members may be omitted; project_id and name have no such rule, so an
    // update sends the name even when only the voice or speed changes.
    return json::record(TOOL_RECORD, absent_ok("speaker_id"), absent_ok("voice"),
                        absent_ok("speed"));
}
constexpr auto schema_notes(std::type_identity<UpsertSpeakerParams>) {
    return notes(
        "", note("speaker_id", "The speaker to change. Omit to create a new one."),
        note("name",
             "What the user sees in Tolvane Studio's Audio editor (\"Narrator\",\n\"Elara\"). Must "
             "not be blank."),
        note("voice",
             "A voice id from `list_voices`. On an update, omit it to keep the\nspeaker's current "
             "voice."),
        note("speed", "Speech rate, 0.5 to 2.0. Omit for the normal rate."));
}

// The id is called speaker_id here but `id` in NarrationSpeaker; both are what narrate_file takes.
struct SpeakerResult {
    std::string speaker_id;
    std::string name;
    std::optional<std::string> voice;
    std::optional<double> speed;
};
BOOST_DESCRIBE_STRUCT(SpeakerResult, (), (speaker_id, name, voice, speed))
constexpr auto json_record(std::type_identity<SpeakerResult>) {
    // voice and speed are left out when unset, not written as null as in the image results, so a
    // reader tests for the key.
    return json::record(TOOL_RECORD, absent_ok("voice"), absent_ok("speed"));
}
constexpr auto schema_notes(std::type_identity<SpeakerResult>) {
    return notes("", note("speaker_id", "Pass this as `narrate_file`'s `speaker_id`."));
}

}  // namespace tolvane::mcp::records
