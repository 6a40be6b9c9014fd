/*
 * Attaches the texts that explain each project record and its fields in the tool schema. Every
 * schema_notes overload takes an empty type_identity tag, so the record type alone picks the notes
 * and no record has to be built. The first string given to mcp::notes describes the record as a
 * whole and is empty where there is nothing to add; each mcp::note then pairs one field name with
 * its text. The aliases at the end name the same types from the records namespace and create no
 * new ones.
 */
#pragma once
// Records of the project tools: list_projects, create_project, update_project,
// delete_project and set_project_settings. Every one is the project route's
// own record, shared with the bridge; here they gain their schema notes.

#include "mcp_wire/records/file_records.hpp"
#include "mcp_wire/records/project_records.hpp"
#include "programs/tolvane-mcp/records/record_rules.hpp"

// Declared in the shared records' namespace, where the schema generator looks
// them up.
namespace tolvane::wire {

// Field names are given as strings, here and in the overloads below, so renaming a field in the
// shared record means changing its note by hand too.
constexpr auto schema_notes(std::type_identity<ListProjectsParams>) {
    return mcp::notes("",
                      mcp::note("project_id",
                                "Id of one project to inspect. Omit to list every project on this\n"
                                "machine; pass it to get that project plus its file tree."));
}

// The text tells the caller the rule about blank names; it checks nothing itself.
constexpr auto schema_notes(std::type_identity<CreateProjectParams>) {
    return mcp::notes(
        "", mcp::note("name", "Name shown in Tolvane Studio's project list. Must not be blank."));
}

constexpr auto schema_notes(std::type_identity<UpdateProjectParams>) {
    return mcp::notes("", mcp::note("name", "The project's new name. Must not be blank."));
}

// The text repeats a default and an error code that this function does not set. If either changes,
// this note has to change with it, or callers will be told the wrong way to confirm.
constexpr auto schema_notes(std::type_identity<DeleteProjectParams>) {
    return mcp::notes(
        "", mcp::note("confirm",
                      "Must be `true` for the delete to happen. Defaults to `false`, which\n"
                      "fails with `confirm_required` and deletes nothing."));
}

constexpr auto schema_notes(std::type_identity<FileEntry>) {
    return mcp::notes("One file or folder inside a project.",
                      mcp::note("path",
                                "Project-relative path — the value `read_file`, `write_file` and\n"
                                "`delete_path` take (e.g. \"Chapters/chapter-1.md\")."),
                      mcp::note("kind", "\"file\" or \"folder\"."));
}

// The record's own text says what is left out as well as what is in, so adding a field for one of
// the excluded settings would make it untrue.
constexpr auto schema_notes(std::type_identity<ProjectSettings>) {
    return mcp::notes(
        "The per-project creation flags an agent can read and change. Everything else\n"
        "in Tolvane Studio's project settings — the AI model, the editor's\n"
        "preferences, auto-suggestions — is the user's and is not exposed here.",
        mcp::note("enable_tts",
                  "When false, Tolvane Studio hides the project's Audio editor, so\n"
                  "narration generated for it is invisible to the user — and `narrate_file`\n"
                  "refuses with `tts_disabled`."),
        mcp::note("enable_image_gen",
                  "Whether the project's image-generation surfaces are switched on."),
        mcp::note("enable_audio_enhancement",
                  "Whether Studio post-processes generated narration audio."),
        mcp::note("description",
                  "The user's one-line description of the project, when they set one."));
}

// Absence carries meaning in both fields. Missing files means no project_id was passed, but
// missing settings has a second cause, an older desktop, so a caller must not read it as every
// flag being off.
constexpr auto schema_notes(std::type_identity<ProjectSummary>) {
    return mcp::notes(
        "",
        mcp::note("files",
                  "Every file and folder in the project. Present only when `list_projects`\n"
                  "was called with a `project_id`."),
        mcp::note("settings",
                  "The project's creation settings. Present only when `list_projects` was\n"
                  "called with a `project_id`, and absent against a desktop build that\n"
                  "predates them."));
}

// Describes a partial change: a call with only enable_tts set to false turns speech off and leaves
// the description as it was.
constexpr auto schema_notes(std::type_identity<SetProjectSettingsParams>) {
    return mcp::notes(
        "",
        mcp::note("enable_tts",
                  "Turn the project's text-to-speech on or off. Omit to leave it as it is."),
        mcp::note("description", "One-line description of the project. Omit to leave it as it is."),
        mcp::note("genre", "The project's genre, in the user's own words."));
}

}  // namespace tolvane::wire

namespace tolvane::mcp::records {

using wire::CreateProjectParams;
using wire::DeletedResult;
using wire::DeleteProjectParams;
using wire::FileEntry;
using wire::ListProjectsParams;
using wire::ProjectSettings;
using wire::ProjectsResult;
using wire::ProjectSummary;
using wire::SetProjectSettingsParams;
using wire::UpdateProjectParams;

}  // namespace tolvane::mcp::records
