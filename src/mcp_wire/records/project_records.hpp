/*
 * Declares the JSON records for listing, creating, updating and deleting projects and for changing
 * their settings. ProjectsResult wraps ProjectSummary entries, which can carry files and settings
 * or leave them out. Settings have two shapes: ProjectSettings reads a missing flag as false,
 * while SetProjectSettingsParams holds optionals, where unset and false differ.
 */
#pragma once
// The project routes' records (/v1/projects): the bodies and queries the
// sidecar sends and the answers the application gives, one declaration for
// both programs.

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>

#include "mcp_wire/records/record_rules.hpp"

namespace tolvane::wire {

struct ListProjectsParams {
    std::optional<std::string> project_id;
};
BOOST_DESCRIBE_STRUCT(ListProjectsParams, (), (project_id))

struct CreateProjectParams {
    std::string name;
};
BOOST_DESCRIBE_STRUCT(CreateProjectParams, (), (name))

struct UpdateProjectParams {
    std::string project_id;
    std::string name;
};
BOOST_DESCRIBE_STRUCT(UpdateProjectParams, (), (project_id, name))

struct DeleteProjectParams {
    std::string project_id;
    bool confirm = false;
};
BOOST_DESCRIBE_STRUCT(DeleteProjectParams, (), (project_id, confirm))
constexpr auto json_record(std::type_identity<DeleteProjectParams>) {
    // A body without confirm decodes to false, so a missing confirmation can never read as a given
    // one.
    return json::record(TOOL_RECORD, defaulted("confirm"));
}

struct FileEntry {
    // No member has a default declared, so an entry is expected to carry all three texts.
    std::string path;
    std::string name;
    std::string kind;  // "file" or "folder"
};
BOOST_DESCRIBE_STRUCT(FileEntry, (), (path, name, kind))

// The creation flags an agent may read and change. The initializers are what
// an answer without the flag reads as, not a new project's defaults.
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
    // An empty object decodes to three false flags and two unset texts, so a false flag does not
    // prove that the sender stated it.
    return json::record(TOOL_RECORD, defaulted("enable_tts"), defaulted("enable_image_gen"),
                        defaulted("enable_audio_enhancement"), absent_ok("description"),
                        absent_ok("genre"));
}

struct ProjectSummary {
    std::string id;
    std::string name;
    std::string created_at;
    std::string updated_at;
    // Unset means the files were not included; an engaged empty list means they were, and there
    // are none. Collapsing the two would make an unlisted project look empty.
    std::optional<std::vector<FileEntry>> files;
    std::optional<ProjectSettings> settings;
};
BOOST_DESCRIBE_STRUCT(ProjectSummary, (), (id, name, created_at, updated_at, files, settings))
constexpr auto json_record(std::type_identity<ProjectSummary>) {
    // The two ids of content here are optional, but id, name and both timestamps have no default
    // declared.
    return json::record(TOOL_RECORD, absent_ok("files"), absent_ok("settings"));
}

struct ProjectsResult {
    // The list sits under a key instead of being the whole answer, which leaves room for further
    // members beside it.
    std::vector<ProjectSummary> projects;
};
BOOST_DESCRIBE_STRUCT(ProjectsResult, (), (projects))

// Every setting left out stays as stored.
struct SetProjectSettingsParams {
    std::string project_id;
    // Test has_value() and then the value: if (enable_tts) is also true for an engaged false,
    // which is a request to switch the flag off.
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
    // With project_id and these five settings, a body given as an array has six places, and an
    // unset setting still needs its own. Using absent_ok here would drop that demand, though an
    // object body would be written the same.
    return json::record(TOOL_RECORD, skipped_when_absent("enable_tts"),
                        skipped_when_absent("enable_image_gen"),
                        skipped_when_absent("enable_audio_enhancement"),
                        skipped_when_absent("description"), skipped_when_absent("genre"));
}

}  // namespace tolvane::wire
