/*
 * Plain data that handlers fill and the JSON codec writes out. Each struct is paired with a
 * Boost.Describe line that lists its members, and those with optional members also have a
 * json_record overload, chosen by type, that flags them to be skipped when absent. A change to a
 * struct therefore has to be carried into its description, and a new optional member into its
 * json_record as well.
 */
#pragma once
// The records the bridge's routes answer with: snake_case keys in declaration
// order, absent optional members left out (never null).

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"

namespace tolvane::mcp_socket {

struct Paragraph {
    std::string id;
    std::string text;
};
// Boost.Describe sees only the members listed here, so one added to the struct alone stays unknown
// to code that walks the description.
BOOST_DESCRIBE_STRUCT(Paragraph, (), (id, text))

struct ReadFileResult {
    std::string content;
    // Absent and empty differ: nullopt leaves the key out, while an empty vector is a present list
    // with no elements.
    std::optional<std::vector<Paragraph>> paragraphs;
};
BOOST_DESCRIBE_STRUCT(ReadFileResult, (), (content, paragraphs))

constexpr auto json_record(std::type_identity<ReadFileResult>) {
    // Names only the member that needs a flag; content is required and has none.
    return json::record({}, json::field("paragraphs", json::Flag::SkipIfAbsent));
}

struct WriteFileResult {
    std::string file_path;
    std::vector<Paragraph> paragraphs;
};
BOOST_DESCRIBE_STRUCT(WriteFileResult, (), (file_path, paragraphs))

struct DeletedResult {
    // True by default, so a default-built record already reports the deletion.
    bool deleted = true;
};
BOOST_DESCRIBE_STRUCT(DeletedResult, (), (deleted))

struct FileEntry {
    std::string path;
    std::string name;
    std::string kind;  // "file" or "folder"
};
BOOST_DESCRIBE_STRUCT(FileEntry, (), (path, name, kind))

struct ProjectSettingsSummary {
    bool enable_tts = false;
    bool enable_image_gen = false;
    // Unlike the two flags above, this one starts as true, so a summary whose fields are not
    // filled in reports enhancement as on.
    bool enable_audio_enhancement = true;
    std::optional<std::string> description;
    std::optional<std::string> genre;
};
BOOST_DESCRIBE_STRUCT(ProjectSettingsSummary, (),
                      (enable_tts, enable_image_gen, enable_audio_enhancement, description, genre))

constexpr auto json_record(std::type_identity<ProjectSettingsSummary>) {
    return json::record({}, json::field("description", json::Flag::SkipIfAbsent),
                        json::field("genre", json::Flag::SkipIfAbsent));
}

struct ProjectSummary {
    std::string id;
    std::string name;
    std::string created_at;
    std::string updated_at;
    // Files and settings are flagged separately, so a summary can carry either one, both or
    // neither.
    std::optional<std::vector<FileEntry>> files;
    std::optional<ProjectSettingsSummary> settings;
};
BOOST_DESCRIBE_STRUCT(ProjectSummary, (), (id, name, created_at, updated_at, files, settings))

constexpr auto json_record(std::type_identity<ProjectSummary>) {
    return json::record({}, json::field("files", json::Flag::SkipIfAbsent),
                        json::field("settings", json::Flag::SkipIfAbsent));
}

struct ProjectsResult {
    std::vector<ProjectSummary> projects;
};
BOOST_DESCRIBE_STRUCT(ProjectsResult, (), (projects))

struct HealthResponse {
    std::string status;
    std::string user_id;
    std::string mcp_session_id;
    std::string default_voice;
    // False until a handler sets it, so a record left unfilled never claims a ready engine.
    bool engine_ready = false;
    std::vector<std::string> capabilities;
};
BOOST_DESCRIBE_STRUCT(HealthResponse, (),
                      (status, user_id, mcp_session_id, default_voice, engine_ready, capabilities))

struct VoicesResponse {
    std::vector<std::string> voices;
};
BOOST_DESCRIBE_STRUCT(VoicesResponse, (), (voices))

}  // namespace tolvane::mcp_socket
