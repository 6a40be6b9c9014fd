#pragma once
// The file routes' records (/v1/files): the bodies the sidecar sends and the
// answers the application gives, one declaration for both programs.

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>

#include "mcp_wire/records/record_rules.hpp"

namespace tolvane::wire {

struct Paragraph {
    std::string id;
    std::string text;
};
BOOST_DESCRIBE_STRUCT(Paragraph, (), (id, text))

struct ReadFileResult {
    std::string content;
    std::optional<std::vector<Paragraph>> paragraphs;
};
BOOST_DESCRIBE_STRUCT(ReadFileResult, (), (content, paragraphs))
constexpr auto json_record(std::type_identity<ReadFileResult>) {
    return json::record(TOOL_RECORD, absent_ok("paragraphs"));
}

struct WriteFileParams {
    std::string project_id;
    std::string file_path;
    std::string content;
};
BOOST_DESCRIBE_STRUCT(WriteFileParams, (), (project_id, file_path, content))

struct WriteFileResult {
    std::string file_path;
    std::vector<Paragraph> paragraphs;
};
BOOST_DESCRIBE_STRUCT(WriteFileResult, (), (file_path, paragraphs))
constexpr auto json_record(std::type_identity<WriteFileResult>) {
    return json::record(TOOL_RECORD, defaulted("paragraphs"));
}

struct DeletePathParams {
    std::string project_id;
    std::string path;
};
BOOST_DESCRIBE_STRUCT(DeletePathParams, (), (project_id, path))

// The answer of every delete route.
struct DeletedResult {
    bool deleted = false;
};
BOOST_DESCRIBE_STRUCT(DeletedResult, (), (deleted))

}  // namespace tolvane::wire
