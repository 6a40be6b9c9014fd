/*
 * Holds the parameters and results of the project tools as plain structs, with their JSON rules
 * and schema texts beside them as constexpr overloads. BOOST_DESCRIBE_STRUCT makes the members
 * enumerable at compile time; json_record then relaxes how single members are read and written,
 * and schema_notes supplies the wording. Both are picked by a std::type_identity tag, so no record
 * object is needed to ask for them. Rules and notes name members by string, so a rename has to
 * reach the struct, its describe list and those strings.
 */
#pragma once
// Records of the project tools: list_projects, create_project, update_project,
// delete_project and set_project_settings, and the shared DeletedResult.

#include <optional>
#include <string>
#include <vector>

#include "servers/tolvane-mcp/records/record_rules.hpp"

namespace tolvane::mcp::records {

// Also the result type of delete_shot and delete_asset. The initializer makes a default-built
// value report that nothing was deleted.
struct DeletedResult {
    bool deleted = false;
};
BOOST_DESCRIBE_STRUCT(DeletedResult, (), (deleted))

struct ListProjectsParams {
    std::optional<std::string> project_id;
};
BOOST_DESCRIBE_STRUCT(ListProjectsParams, (), (project_id))
constexpr auto schema_notes(std::type_identity<ListProjectsParams>) {
    return notes("", note("project_id",
                          "Id of one project to inspect. Omit to list every project on this\n"
                          "machine; pass it to get that project plus its file tree."));
}

struct CreateProjectParams {
    std::string name;
};
BOOST_DESCRIBE_STRUCT(CreateProjectParams, (), (name))
constexpr auto schema_notes(std::type_identity<CreateProjectParams>) {
    return notes("",
                 note("name", "Name shown in Tolvane Studio's project list. Must not be blank."));
}

struct UpdateProjectParams {
    std::string project_id;
    std::string name;
};
BOOST_DESCRIBE_STRUCT(UpdateProjectParams, (), (project_id, name))
constexpr auto schema_notes(std::type_identity<UpdateProjectParams>) {
    return notes("", note("name", "The project's new name. Must not be blank."));
}

struct DeleteProjectParams {
    std::string project_id;
    bool confirm = false;
};
BOOST_DESCRIBE_STRUCT(DeleteProjectParams, (), (project_id, confirm))
constexpr auto json_record(std::type_identity<DeleteProjectParams>) {
    // `confirm` takes its initializer when the key is missing, so {"project_id":"p1"} decodes with
    // confirm == false. Changing that initializer to true would turn an omission into consent.
    // `project_id` has no rule here and so gets no fallback.
    return json::record(TOOL_RECORD, defaulted("confirm"));
}
constexpr auto schema_notes(std::type_identity<DeleteProjectParams>) {
    return notes("", note("confirm",
                          "Must be `true` for the delete to happen. Defaults to `false`, which\n"
                          "fails with `confirm_required` and deletes nothing."));
}

struct FileEntry {
    std::string path;
    std::string name;
    std::string kind;
};
BOOST_DESCRIBE_STRUCT(FileEntry, (), (path, name, kind))
constexpr auto schema_notes(std::type_identity<FileEntry>) {
    return notes("One file or folder inside a project.",
                 note("path",
                      "Project-relative path — the value `read_file`, `write_file` and\n"
                      "`delete_path` take (e.g. \"Chapters/chapter-1.md\")."),
                 note("kind", "\"file\" or \"folder\"."));
}

// The reading side of the settings: the flags are plain bools, so a missing flag and a false one
// look the same once decoded. SetProjectSettingsParams uses std::optional<bool> instead because a
// change request has to tell the two apart.
struct ProjectSettings {
    bool enable_tts = false;
    bool enable_image_gen = false;
    bool enable_audio_enhancement = false;
    std::optional<std::string> description;
    std::optional<std::string> genre;
};
BOOST_DESCRIBE_STRUCT(ProjectSettings, (),
                      (enable_tts, enable_image_gen, enable_audio_enhancement, description, genre))
constexpr auto json_record(std::type_identity<ProjectSettings>) {
    // Two kinds of rule meet here. A missing flag becomes false and is still written back as
    // false, while an unset description or genre drops its key altogether. An empty string counts
    // as present and is written.
    return json::record(TOOL_RECORD, defaulted("enable_tts"), defaulted("enable_image_gen"),
                        defaulted("enable_audio_enhancement"), absent_ok("description"),
                        absent_ok("genre"));
}
constexpr auto schema_notes(std::type_identity<ProjectSettings>) {
    return notes(
        "The per-project creation flags an agent can read and change. Everything else\n"
        "in Tolvane Studio's project settings — the AI model, the editor's\n"
        "preferences, auto-suggestions — is the user's and is not exposed here.",
        note("enable_tts",
             "When false, Tolvane Studio hides the project's Audio editor, so\n"
             "narration generated for it is invisible to the user — and `narrate_file`\n"
             "refuses with `tts_disabled`."),
        note("enable_image_gen",
             "Whether the project's image-generation surfaces are switched on."),
        note("enable_audio_enhancement",
             "Whether Studio post-processes generated narration audio."),
        note("description", "The user's one-line description of the project, when they set one."));
}

struct ProjectSummary {
    std::string id;
    std::string name;
    std::string created_at;
    std::string updated_at;
    // The optional around the vector keeps "not asked for" apart from "no files": std::nullopt
    // leaves the key out, while an empty vector is written as []. Collapsing it to a plain vector
    // would lose that difference.
    std::optional<std::vector<FileEntry>> files;
    // Absent settings are not the same as default ones. Without the key this stays empty, whereas
    // "settings": {} decodes to a ProjectSettings with its three flags false and both strings
    // unset.
    std::optional<ProjectSettings> settings;
};
BOOST_DESCRIBE_STRUCT(ProjectSummary, (), (id, name, created_at, updated_at, files, settings))
constexpr auto json_record(std::type_identity<ProjectSummary>) {
    return json::record(TOOL_RECORD, absent_ok("files"), absent_ok("settings"));
}
constexpr auto schema_notes(std::type_identity<ProjectSummary>) {
    return notes("",
                 note("files",
                      "Every file and folder in the project. Present only when `list_projects`\n"
                      "was called with a `project_id`."),
                 note("settings",
                      "The project's creation settings. Present only when `list_projects` was\n"
                      "called with a `project_id`, and absent against a desktop build that\n"
                      "predates them."));
}

// Wraps the list in an object, so the JSON has a `projects` key at its top level; MCP expects
// structured content to be an object, not a bare array.
struct ProjectsResult {
    std::vector<ProjectSummary> projects;
};
BOOST_DESCRIBE_STRUCT(ProjectsResult, (), (projects))

struct SetProjectSettingsParams {
    std::string project_id;
    // Each flag has three states. {"project_id":"p1","enable_tts":false} asks for speech to be
    // switched off and says nothing of the other two flags, which stay std::nullopt. Reading them
    // with value_or(false) would turn an untouched setting into a request to disable it.
    std::optional<bool> enable_tts;
    std::optional<bool> enable_image_gen;
    std::optional<bool> enable_audio_enhancement;
    std::optional<std::string> description;
    std::optional<std::string> genre;
};
BOOST_DESCRIBE_STRUCT(SetProjectSettingsParams, (),
                      (project_id, enable_tts, enable_image_gen, enable_audio_enhancement,
                       description, genre))
constexpr auto json_record(std::type_identity<SetProjectSettingsParams>) {
    // Everything but `project_id` may be left out, and what is left out stays out when the record
    // is written again, so a request carries just the settings the caller named.
    return json::record(TOOL_RECORD, absent_ok("enable_tts"), absent_ok("enable_image_gen"),
                        absent_ok("enable_audio_enhancement"), absent_ok("description"),
                        absent_ok("genre"));
}
constexpr auto schema_notes(std::type_identity<SetProjectSettingsParams>) {
    return notes(
        "",
        note("enable_tts",
             "Turn the project's text-to-speech on or off. Omit to leave it as it is."),
        note("description", "One-line description of the project. Omit to leave it as it is."),
        note("genre", "The project's genre, in the user's own words."));
}

}  // namespace tolvane::mcp::records
