#include "project/document_order.hpp"

namespace tolvane::project {

KeyedQueues& document_queues() {
    static KeyedQueues queues;
    return queues;
}

// A project id holds no slash, so no two documents share a key.
std::string document_key(std::string_view project_id, std::string_view file_path) {
    std::string key(project_id);
    key += '/';
    key += file_path;
    return key;
}

}  // namespace tolvane::project
