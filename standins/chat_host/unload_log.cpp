#include "chat_host/unload_log.hpp"

#include "infra/json/codec.hpp"

namespace tolvane::standins::chat_host {

std::string unload_body(std::string_view model) {
    std::string body = R"({"keep_alive":0,"messages":[],"model":)";
    json::append_string_literal(body, model);
    body += '}';
    return body;
}

void UnloadLog::record(ReceivedUnload unload) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back(std::move(unload));
}

std::vector<ReceivedUnload> UnloadLog::entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

void UnloadLog::clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

}  // namespace tolvane::standins::chat_host
