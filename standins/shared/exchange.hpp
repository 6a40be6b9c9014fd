#pragma once
// What a stand-in's route sees of a request and what it answers. Plain values
// owned by the connection that read the request.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane::standins {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Sets `name` to `value`, dropping every header of that name (compared without
// regard to case) that the list had.
void replace_header(HeaderList& headers, std::string name, std::string value);

struct StandinRequest {
    std::string method;  // "GET", "POST", ...
    std::string path;    // the target without its query
    HeaderList headers;
    std::string body;
    std::string query;  // the text after "?", still encoded; empty when there is none

    // The first header of that name, compared without regard to case.
    std::optional<std::string_view> header(std::string_view name) const;
    // The first query parameter of that name, decoded as a form value ("+" a
    // blank, "%2F" a slash); nullopt when the query does not name it.
    std::optional<std::string> query_value(std::string_view name) const;
};

struct StandinReply {
    int status = 200;
    HeaderList headers;
    std::string body;
    // When set, the body is this file's content instead of `body`, read from
    // disk piece by piece while it is sent, so a large file never sits in memory.
    std::optional<std::filesystem::path> body_file;

    // A reply with a JSON body and its content type.
    static StandinReply json(int status, std::string body);
};

}  // namespace tolvane::standins
