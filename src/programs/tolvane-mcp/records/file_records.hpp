/*
 * Attaches schema text to the file records shared with the bridge and defines two records of the
 * sidecar's own, for reading a file and for the health reply. Notes sit in the namespace of the
 * record they describe, because argument-dependent lookup searches there. A record defined here
 * consists of parts that must agree: the struct, the Boost.Describe line that lists its members,
 * and the json_record and schema_notes overloads that refer to them by name.
 */
#pragma once
// Records of the file tools and of the health and voice calls.

#include <optional>
#include <string>
#include <vector>

#include "mcp_wire/records/file_records.hpp"
#include "mcp_wire/records/health_records.hpp"
#include "programs/tolvane-mcp/records/record_rules.hpp"

// The notes of the records the file routes share with the bridge, declared in
// those records' namespace, where the schema generator looks them up.
namespace tolvane::wire {

// The id hangs on the text, so rewriting a file with one of three paragraphs changed keeps the ids
// of the other two, and whatever is attached to those stays attached.
constexpr auto schema_notes(std::type_identity<Paragraph>) {
    return mcp::notes(
        "One addressable paragraph of a file.\n\nThe `id` is stable: it stays the same across "
        "rewrites for as long as the\nparagraph's text doesn't change, which is what lets "
        "narration audio and\nstoryboard shots stay attached to it. It is the value "
        "`narrate_file` and\nshot anchors take.",
        mcp::note("text", "The paragraph's plain text, formatting markers removed."));
}

// Absent paragraphs mean that the call did not ask for them, not that the file has none.
constexpr auto schema_notes(std::type_identity<ReadFileResult>) {
    return mcp::notes(
        "", mcp::note("content", "The file's full text."),
        mcp::note("paragraphs",
                  "The file's paragraphs, in order. Present only when the call asked for\n"
                  "them with `include_paragraphs`."));
}

// The write replaces the whole file, so a caller changing one line must send all the rest along
// with it.
constexpr auto schema_notes(std::type_identity<WriteFileParams>) {
    return mcp::notes(
        "", mcp::note("file_path", "Project-relative path. Parent folders are created as needed."),
        mcp::note("content", "The complete new contents of the file."));
}

// Because the path is normalized, it can differ from the one sent.
constexpr auto schema_notes(std::type_identity<WriteFileResult>) {
    return mcp::notes(
        "", mcp::note("file_path", "The path the content landed on, normalized."),
        mcp::note("paragraphs",
                  "The file's paragraphs after the write, in order. Paragraphs the write\n"
                  "left unchanged keep the ids they already had. Empty on desktop builds\n"
                  "that predate paragraph ids."));
}

constexpr auto schema_notes(std::type_identity<DeletePathParams>) {
    return mcp::notes("",
                      mcp::note("path", "Project-relative path of the file or folder to remove."));
}

}  // namespace tolvane::wire

namespace tolvane::mcp::records {

using wire::DeletePathParams;
using wire::HealthResponse;
using wire::Paragraph;
using wire::ReadFileResult;
using wire::WriteFileParams;
using wire::WriteFileResult;

// Not the bridge's ReadFileQuery: the tool's flag defaults to false and
// travels in the query only when true, where the route keeps a flag left out
// apart from one given as false.
struct ReadFileParams {
    std::string project_id;
    std::string file_path;
    bool include_paragraphs = false;
};
// Boost.Describe sees just the members listed here, so a new field must be added to this line as
// well as to the struct.
BOOST_DESCRIBE_STRUCT(ReadFileParams, (), (project_id, file_path, include_paragraphs))
constexpr auto json_record(std::type_identity<ReadFileParams>) {
    return json::record(TOOL_RECORD, defaulted("include_paragraphs"));
}
constexpr auto schema_notes(std::type_identity<ReadFileParams>) {
    return notes("", note("file_path", "Project-relative path, from `list_projects`' `files`."),
                 note("include_paragraphs",
                      "Also return the file's paragraphs and their ids. Defaults to false."));
}

struct HealthResult {
    std::string user_id;
    std::string default_voice;
    // Starts as false so that a record not yet filled in reads as an engine that is not ready,
    // rather than holding an indeterminate value.
    bool engine_ready = false;
    std::vector<std::string> capabilities;
};
BOOST_DESCRIBE_STRUCT(HealthResult, (), (user_id, default_voice, engine_ready, capabilities))
constexpr auto json_record(std::type_identity<HealthResult>) {
    // Older desktop builds have no capabilities to report, so this field alone is marked as
    // defaulted and the list is then empty.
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
