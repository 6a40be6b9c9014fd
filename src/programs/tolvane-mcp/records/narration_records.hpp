/*
 * Attaches schema text to the records of the narration tools and of upsert_speaker. The notes
 * describe one cycle: a speaker is made or picked, narrate_file starts a run with its id, and
 * get_narration is polled until running is false. Paragraph ids are the thread through it, since
 * the same ids come from the file tools, select what to narrate or delete, and label each entry of
 * the result.
 */
#pragma once
// The schema notes of the narration tools (narrate_file, get_narration,
// delete_narration) and of upsert_speaker. The records are shared with the
// bridge (mcp_wire/records/narration_records.hpp); the audio module's
// records are the interface's, camelCase, and not these.

#include "mcp_wire/records/narration_records.hpp"
#include "programs/tolvane-mcp/records/record_rules.hpp"

// Declared in the shared records' namespace, where the schema generator looks
// them up.
namespace tolvane::wire {

// Having audio_path does not mean that the audio is current. When a narrated paragraph is edited,
// its text no longer matches text_hash, so status becomes stale while the path still leads to the
// recording of the old wording. Callers that need matching audio must check for rendered.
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

// Shared by the three parameter records below so that their wording cannot drift apart. Being
// inline, it is one object across all sources that include this header, and it views a string
// literal, which lives as long as the program.
inline constexpr std::string_view MARKDOWN_PATH_NOTE = "Project-relative path of a markdown file.";

// The two optional fields act separately: paragraph_ids narrows the scope, and force decides
// whether rendered paragraphs within that scope are done again. Using force without ids therefore
// renders the whole file anew.
constexpr auto schema_notes(std::type_identity<NarrateFileParams>) {
    return mcp::notes(
        "", mcp::note("file_path", MARKDOWN_PATH_NOTE),
        mcp::note("speaker_id",
                  "Which voice to narrate with — an `id` from `get_narration`'s `speakers`."),
        mcp::note("paragraph_ids",
                  "Narrate only these paragraphs (ids from `read_file` /`write_file` /\n"
                  "`get_narration`). Omit to cover the whole file."),
        mcp::note(
            "force",
            "Re-narrate paragraphs that are already rendered. Defaults to false,\nwhich leaves "
            "existing audio alone."));
}

// The file is the sole filter the note names, so a caller interested in a few paragraphs picks
// them out of the result by paragraph_id.
constexpr auto schema_notes(std::type_identity<GetNarrationParams>) {
    return mcp::notes("", mcp::note("file_path", MARKDOWN_PATH_NOTE));
}

// Leaving paragraph_ids out widens the deletion to the whole file, so a caller meaning a few
// paragraphs must make sure the list is really sent.
constexpr auto schema_notes(std::type_identity<DeleteNarrationParams>) {
    return mcp::notes(
        "", mcp::note("file_path", MARKDOWN_PATH_NOTE),
        mcp::note("paragraph_ids",
                  "Delete only these paragraphs' audio. Omit to delete all of the file's."));
}

// The last three counts are parts of total. For a file of 10 paragraphs with 6 rendered and 1
// being rendered elsewhere, a run without force reports total 10, queued 3, skipped_rendered 6 and
// skipped_in_progress 1. Status has to be read before polling: after "nothing_to_do" a loop that
// waits for a run to appear would not end.
constexpr auto schema_notes(std::type_identity<NarrationJobResult>) {
    return mcp::notes(
        "",
        mcp::note("status",
                  "`\"started\"` — a run is now in flight, poll `get_narration`. "
                  "Or\n`\"nothing_to_do\"` — "
                  "every paragraph in scope was already narrated, no\nrun was started, and polling "
                  "would never show one."),
        mcp::note("total", "Paragraphs in scope: the requested subset, or the whole file."),
        mcp::note("queued", "Of those, how many this run will narrate."),
        mcp::note("skipped_rendered",
                  "Of those, how many were left alone because they are already rendered\n(pass "
                  "`force: true` to include them)."),
        mcp::note(
            "skipped_in_progress",
            "Of those, how many were left alone because something else was already\nrendering "
            "them — the user in Tolvane Studio's Audio editor, or an\nearlier run. Poll "
            "get_narration and narrate them afterwards if they\nstill need it; do not reach for "
            "`force`, which would render the same\nparagraph twice at once.\n\nDefaults to 0 "
            "against a desktop build that predates the field."));
}

// Failures are kept at two levels: one that belongs to a paragraph is in that paragraph's
// error_message, and one that stopped the run as a whole is here. A caller must look at both to
// learn why audio is missing.
constexpr auto schema_notes(std::type_identity<NarrationJobError>) {
    return mcp::notes(
        "Why the last narration run for this file stopped, when it stopped for a\nreason no "
        "single paragraph records (the engine wasn't loaded, the speaker\nwas deleted mid-run).");
}

// The speaker's id and the voice id are different things: list_voices gives voices, which
// upsert_speaker takes, and narrate_file takes the speaker made from one.
constexpr auto schema_notes(std::type_identity<NarrationSpeaker>) {
    return mcp::notes(
        "A voice configured in this project. Made with `upsert_speaker`, or by the\nuser in "
        "Tolvane Studio's Audio editor.",
        mcp::note("id", "Pass this as `narrate_file`'s `speaker_id`."));
}

// This result also tells whether narrate_file can work at all: it needs tts_enabled to be true and
// at least one speaker. Running going false means that the run is over, not that it succeeded, so
// each paragraph's status still has to be read.
constexpr auto schema_notes(std::type_identity<NarrationResult>) {
    return mcp::notes(
        "",
        mcp::note(
            "running",
            "True while a narration run is in flight for this file. Poll until it is\nfalse; that "
            "is the only completion signal."),
        mcp::note(
            "paragraphs",
            "One entry per addressable paragraph that has narration bookkeeping, in\ndocument "
            "order. Empty for a file nobody has narrated yet."),
        mcp::note(
            "speakers",
            "The project's speakers. Empty means nothing can be narrated yet — make\none with "
            "`upsert_speaker`."),
        mcp::note(
            "tts_enabled",
            "Whether this PROJECT has text-to-speech switched on. False means\n`narrate_file` will "
            "refuse with `tts_disabled`, because the audio would\nbe invisible in Tolvane Studio; "
            "`set_project_settings` turns it on.\nDefaults to false against a desktop build that "
            "predates the field."));
}

// Counts paragraphs that lost audio, so asking for 5 of which 2 were never narrated gives 3.
constexpr auto schema_notes(std::type_identity<DeleteNarrationResult>) {
    return mcp::notes("", mcp::note("deleted", "How many paragraphs had generated audio removed."));
}

// As with assets, the presence of the id separates changing from creating, so an update sent
// without speaker_id adds a second speaker rather than altering the first.
constexpr auto schema_notes(std::type_identity<UpsertSpeakerParams>) {
    return mcp::notes(
        "", mcp::note("speaker_id", "The speaker to change. Omit to create a new one."),
        mcp::note(
            "name",
            "What the user sees in Tolvane Studio's Audio editor (\"Narrator\",\n\"Elara\"). Must "
            "not be blank."),
        mcp::note(
            "voice",
            "A voice id from `list_voices`. On an update, omit it to keep the\nspeaker's current "
            "voice."),
        mcp::note("speed", "Speech rate, 0.5 to 2.0. Omit for the normal rate."));
}

// The reply carries the id so that narration can follow at once, without a get_narration call to
// look the new speaker up.
constexpr auto schema_notes(std::type_identity<SpeakerResult>) {
    return mcp::notes("", mcp::note("speaker_id", "Pass this as `narrate_file`'s `speaker_id`."));
}

}  // namespace tolvane::wire

namespace tolvane::mcp::records {

using wire::DeleteNarrationParams;
using wire::DeleteNarrationResult;
using wire::GetNarrationParams;
using wire::NarrateFileParams;
using wire::NarrationJobError;
using wire::NarrationJobResult;
using wire::NarrationParagraph;
using wire::NarrationResult;
using wire::NarrationSpeaker;
using wire::SpeakerResult;
using wire::UpsertSpeakerParams;

}  // namespace tolvane::mcp::records
