#include "project/document_order.hpp"

#include <filesystem>

#include "infra/paths.hpp"

namespace tolvane::project {
namespace {

namespace fs = std::filesystem;

// The path inside the project as the file system finds it: links and "."
// resolved for the part that exists, the rest as written. A path that leads
// out of the project (which its work refuses) is kept as written.
std::string resolved_place(std::string_view project_id, std::string_view file_path) {
    fs::path place = fs::path(file_path).lexically_normal();
    if (paths::is_valid_project_id(project_id) && file_path.find('\0') == std::string_view::npos) {
        const fs::path base = paths::project_dir(project_id);
        std::error_code error;
        const fs::path root = fs::weakly_canonical(base, error);
        const fs::path resolved =
            error ? fs::path() : fs::weakly_canonical(base / fs::path(file_path), error);
        const fs::path inside = error ? fs::path() : resolved.lexically_relative(root);
        if (!inside.empty() && *inside.begin() != "..") place = inside;
    }
    std::string text = place.generic_string();
    while (text.ends_with('/')) text.pop_back();
    return text == "." ? std::string() : text;
}

}  // namespace

KeyedQueues& document_queues() {
    static KeyedQueues queues;
    return queues;
}

// A project id holds no slash, so the project's key holds exactly its documents.
std::string document_key(std::string_view project_id, std::string_view file_path) {
    std::string key(project_id);
    const std::string place = resolved_place(project_id, file_path);
    if (!place.empty()) key += '/' + place;
    return key;
}

PassageGate& arriving_calls() {
    static PassageGate gate;
    return gate;
}

std::unique_ptr<KeyedQueues::Turn> wait_document_turn(std::string_view project_id,
                                                      std::string_view file_path) {
    arriving_calls().wait_for_earlier();
    return document_queues().wait_turn({document_key(project_id, file_path)});
}

}  // namespace tolvane::project
