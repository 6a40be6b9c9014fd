#include "ipc/typed_events.hpp"

#include <cctype>
#include <mutex>
#include <utility>

#include "auth/records.hpp"
#include "export/records.hpp"
#include "gpu_coordination/records.hpp"
#include "imagegen/comfy/records.hpp"
#include "imagegen/figcount/records.hpp"
#include "ipc/records/mcp_data_changed.hpp"

namespace tolvane::ipc {

std::string event_name_for(std::string_view payload_type_name) {
    if (payload_type_name == "GpuWaiting") return "gpu:waiting";
    if (payload_type_name == "GpuWaitingResolved") return "gpu:waiting-resolved";
    std::string out;
    for (char c : payload_type_name) {
        if (std::isupper(static_cast<unsigned char>(c))) {
            if (!out.empty()) out += '-';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            out += c;
        }
    }
    return out;
}

TextResult<void> EventCollection::add_entry(std::string name, std::uint64_t id,
                                            command::Shape payload) {
    for (const Entry& entry : m_entries) {
        if (entry.name == name) {
            return std::unexpected("Another event with name " + name + " is already registered!");
        }
    }
    m_entries.push_back(Entry{std::move(name), id, std::move(payload)});
    return {};
}

std::shared_ptr<const TypedEventRegistry> EventCollection::mount() const {
    return std::make_shared<const TypedEventRegistry>(m_entries);
}

TypedEventRegistry::TypedEventRegistry(const std::vector<EventCollection::Entry>& entries) {
    for (const auto& entry : entries) m_names.emplace(entry.payload_id, entry.name);
}

std::string TypedEventRegistry::name_of(std::uint64_t payload_id) const {
    std::shared_lock lock(m_mutex);
    auto it = m_names.find(payload_id);
    return it == m_names.end() ? std::string() : it->second;
}

TextResult<void> register_typed_events(EventCollection& events, command::TypeRegistry& types) {
    TRY(events.add<auth::AuthEvent>(types));
    TRY(events.add<export_::VideoExportProgress>(types));
    TRY(events.add<imagegen::comfy::ComfyProgress>(types));
    TRY(events.add<imagegen::figcount::FigcountDownloadProgress>(types));
    TRY(events.add<imagegen::figcount::FigcountGateNotice>(types));
    TRY(events.add<gpu_coordination::GpuWaiting>(types));
    TRY(events.add<gpu_coordination::GpuWaitingResolved>(types));
    return events.add<McpDataChanged>(types);
}

}  // namespace tolvane::ipc
