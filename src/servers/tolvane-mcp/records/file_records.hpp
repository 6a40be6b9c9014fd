/*
 * Declares plain structs that carry the arguments and results of the file and health calls; the
 * only code is compile-time tables about them. A struct's members are listed for Boost.Describe, a
 * json_record overload adds rules for members that may be missing, and a schema_notes overload
 * supplies the text that explains them to the caller. Both overloads take an unnamed
 * std::type_identity, so the type alone selects them and no record object is needed. They sit in
 * the record's own namespace, which lets argument-dependent lookup find them. Member names are
 * repeated as strings, so a rename has to reach the struct, the describe list and those strings.
 */
#pragma once
// Records of the file tools and of the health and voice calls.

#include <optional>
#include <string>
#include <vector>

#include "servers/tolvane-mcp/default_voice.hpp"
#include "servers/tolvane-mcp/records/record_rules.hpp"

namespace tolvane::mcp::records {

struct Paragraph {
    std::string id;
    std::string text;
};
// The empty parentheses mean there are no base classes. Boost.Describe knows only the members
// named here, so one added to the struct but not to this list stays invisible to code that walks
// the description.
BOOST_DESCRIBE_STRUCT(Paragraph, (), (id, text))
constexpr auto schema_notes(std::type_identity<Paragraph>) {
    // The first argument describes the type as a whole and the rest pair a member with its text.
    // `id` is explained in the type's text, which is why it has no note of its own.
    return notes(
        "One addressable paragraph of a file.\n\nThe `id` is stable: it stays the same across "
        "rewrites for as long as the\nparagraph's text doesn't change, which is what lets "
        "narration audio and\nstoryboard shots stay attached to it. It is the value "
        "`narrate_file` and\nshot anchors take.",
        note("text", "The paragraph's plain text, formatting markers removed."));
}

struct ReadFileParams {
    std::string project_id;
    std::string file_path;
    bool include_paragraphs = false;
};
BOOST_DESCRIBE_STRUCT(ReadFileParams, (), (project_id, file_path, include_paragraphs))
constexpr auto json_record(std::type_identity<ReadFileParams>) {
    // A call that leaves the flag out keeps the member initializer, false. The note below states
    // that default in words, so the two have to change together.
    return json::record(TOOL_RECORD, defaulted("include_paragraphs"));
}
constexpr auto schema_notes(std::type_identity<ReadFileParams>) {
    return notes("", note("file_path", "Project-relative path, from `list_projects`' `files`."),
                 note("include_paragraphs",
                      "Also return the file's paragraphs and their ids. Defaults to false."));
}

struct ReadFileResult {
    std::string content;
    // Optional so that two answers stay apart: no value means paragraphs were not requested, while
    // an empty list means they were requested and the file has none.
    std::optional<std::vector<Paragraph>> paragraphs;
};
BOOST_DESCRIBE_STRUCT(ReadFileResult, (), (content, paragraphs))
constexpr auto json_record(std::type_identity<ReadFileResult>) {
    return json::record(TOOL_RECORD, absent_ok("paragraphs"));
}
constexpr auto schema_notes(std::type_identity<ReadFileResult>) {
    return notes("", note("content", "The file's full text."),
                 note("paragraphs",
                      "The file's paragraphs, in order. Present only when the call asked for\n"
                      "them with `include_paragraphs`."));
}

struct WriteFileParams {
    std::string project_id;
    std::string file_path;
    std::string content;
};
BOOST_DESCRIBE_STRUCT(WriteFileParams, (), (project_id, file_path, content))
constexpr auto schema_notes(std::type_identity<WriteFileParams>) {
    return notes("",
                 note("file_path", "Project-relative path. Parent folders are created as needed."),
                 note("content", "The complete new contents of the file."));
}

struct WriteFileResult {
    std::string file_path;
    std::vector<Paragraph> paragraphs;
};
BOOST_DESCRIBE_STRUCT(WriteFileResult, (), (file_path, paragraphs))
constexpr auto json_record(std::type_identity<WriteFileResult>) {
    // Unlike the read result, a missing list becomes an empty vector here, so the caller can't
    // tell a desktop build without paragraph ids from a file that has no paragraphs.
    return json::record(TOOL_RECORD, defaulted("paragraphs"));
}
constexpr auto schema_notes(std::type_identity<WriteFileResult>) {
    return notes("", note("file_path", "The path the content landed on, normalized."),
                 note("paragraphs",
                      "The file's paragraphs after the write, in order. Paragraphs the write\n"
                      "left unchanged keep the ids they already had. Empty on desktop builds\n"
                      "that predate paragraph ids."));
}

struct DeletePathParams {
    std::string project_id;
    std::string path;
};
BOOST_DESCRIBE_STRUCT(DeletePathParams, (), (project_id, path))
constexpr auto schema_notes(std::type_identity<DeletePathParams>) {
    return notes("", note("path", "Project-relative path of the file or folder to remove."));
}

struct HealthResponse {
    std::string status;
    std::string user_id;
    std::string mcp_session_id;
    // The initializer is what remains when the reply has no default_voice, since the rule below
    // marks that member as defaulted.
    std::string default_voice{DEFAULT_VOICE_FALLBACK};
    bool engine_ready = false;
    std::vector<std::string> capabilities;
};
BOOST_DESCRIBE_STRUCT(HealthResponse, (),
                      (status, user_id, mcp_session_id, default_voice, engine_ready, capabilities))
constexpr auto json_record(std::type_identity<HealthResponse>) {
    return json::record(TOOL_RECORD, defaulted("default_voice"), defaulted("engine_ready"),
                        defaulted("capabilities"));
}

// Carries four of the six members of HealthResponse; status and mcp_session_id are left out.
// default_voice has no fallback here, so whoever fills this record has to copy the value over or
// it stays an empty string.
struct HealthResult {
    std::string user_id;
    std::string default_voice;
    bool engine_ready = false;
    std::vector<std::string> capabilities;
};
BOOST_DESCRIBE_STRUCT(HealthResult, (), (user_id, default_voice, engine_ready, capabilities))
constexpr auto json_record(std::type_identity<HealthResult>) {
    return json::record(TOOL_RECORD, defaulted("capabilities"));
}
constexpr auto schema_notes(std::type_identity<HealthResult>) {
    return notes(
        "",
        note("default_voice",
             "Voice the agent should pass to `text_to_speech` when none is specified\n"
             "by the user. Returns \"am_michael\" until the desktop's preference\nstore ships."),
        note("engine_ready",
             "True iff the desktop's TTS engine is loaded and a synthesize call\nwould not block "
             "on a model load. False during first-launch model\ndownload / load."),
        note("capabilities",
             "Domains this desktop build serves: \"tts\", \"projects\", \"files\",\n\"narration\", "
             "\"storyboard\", \"imagegen\". Empty on desktop builds that\npredate the creation "
             "surface (TTS tools only)."));
}

}  // namespace tolvane::mcp::records
