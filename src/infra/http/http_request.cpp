/*
 * Builds form parts, filling just the members that each kind uses; build_form later reads a part
 * from disk if `path` is set and otherwise sends `bytes`.
 */
#include "infra/http/http_request.hpp"

namespace tolvane::http {

FormPart FormPart::field(std::string name, std::string text) {
    return {.name = std::move(name), .bytes = std::move(text)};
}

FormPart FormPart::file(std::string name, std::filesystem::path path, std::string content_type,
                        std::string filename) {
    // Must run before `path` is moved from below. "/tmp/a.txt" gives "a.txt".
    if (filename.empty()) filename = path.filename().string();
    return {.name = std::move(name),
            .path = std::move(path),
            .filename = std::move(filename),
            .content_type = std::move(content_type)};
}

FormPart FormPart::file_bytes(std::string name, std::string bytes, std::string filename,
                              std::string content_type) {
    return {.name = std::move(name),
            .bytes = std::move(bytes),
            .filename = std::move(filename),
            .content_type = std::move(content_type)};
}

}  // namespace tolvane::http
