/*
 * Builds the list of events the native side can send and the lookup from payload type to event
 * name. `register_typed_events` fills an `EventCollection` in a fixed order, `mount` then copies
 * the names into a `TypedEventRegistry`, and emitting asks that registry for the name by payload
 * id. Registration has to be finished before mounting, because a registry does not see entries
 * added to the collection later. Names come either from the payload type through `event_name_for`
 * or from a constant of the module that owns the event.
 */
#include "ipc/typed_events.hpp"

#include <mutex>
#include <utility>

#include "auth/records.hpp"
#include "chat_records/chat_events.hpp"
#include "comfy_client/records.hpp"
#include "context/window_events.hpp"
#include "embedding/records.hpp"
#include "export/records.hpp"
#include "gpu_coordination/records.hpp"
#include "imagegen_figcount/records.hpp"
#include "infra/ascii.hpp"
#include "ipc/records/mcp_data_changed.hpp"
#include "knowledge/records.hpp"
#include "local_llm/records.hpp"
#include "local_tts/records.hpp"
#include "local_tts_codec/records.hpp"
#include "local_tts_speech/message_status.hpp"
#include "memory/records.hpp"
#include "memory/shell_events.hpp"
#include "model_download/progress_events.hpp"
#include "project/document_watch.hpp"

namespace tolvane::ipc {

// The first nine names are derived from payload types, the other thirteen are fixed. This list and
// `register_typed_events` are written separately, so a new event goes into both at the same place.
// The size 22 must grow with it: too many names fail to compile, but too few would leave empty
// names at the end.
const std::array<std::string_view, 22> TYPED_EVENT_ORDER = {
    "auth-event",
    "video-export-progress",
    "comfy-progress",
    "figcount-download-progress",
    "figcount-gate-notice",
    "gpu:waiting",
    "gpu:waiting-resolved",
    "mcp-data-changed",
    "document-file-changed",
    embedding::EMBEDDING_STATUS_EVENT,
    local_llm::LLM_STATUS_EVENT,
    local_tts::TTS_STATUS_EVENT,
    local_tts_codec::CODEC_STATUS_EVENT,
    local_tts::speech::MESSAGE_STATUS_EVENT,
    chat::CHAT_THINKING_EVENT,
    chat::CHAT_TOKEN_EVENT,
    chat::RAG_SOURCES_EVENT,
    knowledge::INDEXING_PROGRESS_EVENT,
    memory::SNAPSHOT_EVENT,
    memory::SERVICE_CHANGED_EVENT,
    model_download::MODEL_DOWNLOAD_PROGRESS_EVENT,
    context::CLOSE_REQUESTED_EVENT,
};

std::string event_name_for(std::string_view payload_type_name) {
    // The two exact matches come before the general rule, which would turn `GpuWaiting` into
    // "gpu-waiting".
    if (payload_type_name == "GpuWaiting") return "gpu:waiting";
    if (payload_type_name == "GpuWaitingResolved") return "gpu:waiting-resolved";
    std::string out;
    for (const char c : payload_type_name) {
        // A character that changes when lowered was a capital, so no separate test is needed. Each
        // capital opens a word, hence a run of them is split: "RAGHit" would give "r-a-g-hit".
        const char lower = ascii_lower(c);
        // An upper-case letter opens a new word.
        if (lower != c && !out.empty()) out += '-';
        out += lower;
    }
    return out;
}

TextResult<void> EventCollection::add_entry(std::string name, std::uint64_t id,
                                            command::Shape payload) {
    // The scan comes before any change, so a refused name leaves the collection as it was. Only
    // names are compared, not payload ids.
    for (const Entry& entry : m_entries) {
        if (entry.name == name) {
            return std::unexpected("Another event with name " + name + " is already registered!");
        }
    }
    m_entries.push_back(Entry{std::move(name), id, std::move(payload)});
    return {};
}

TextResult<void> EventCollection::add_without_payload(std::string_view name) {
    // Id 0 marks the entry as having no payload type, which keeps it out of the mounted registry's
    // map.
    return add_entry(std::string(name), 0, command::Shape{});
}

std::shared_ptr<const TypedEventRegistry> EventCollection::mount() const {
    return std::make_shared<const TypedEventRegistry>(m_entries);
}

TypedEventRegistry::TypedEventRegistry(const std::vector<EventCollection::Entry>& entries) {
    for (const auto& entry : entries) {
        // `emplace` keeps an existing key, so if one payload type were registered under two names,
        // the first would be the one emitted.
        if (entry.payload_id != 0) m_names.emplace(entry.payload_id, entry.name);
    }
}

std::string TypedEventRegistry::name_of(std::uint64_t payload_id) const {
    // The shared lock is held until the returned string has been copied, and lets several emitting
    // threads look up names together.
    std::shared_lock lock(m_mutex);
    auto it = m_names.find(payload_id);
    return it == m_names.end() ? std::string() : it->second;
}

TextResult<void> register_typed_events(EventCollection& events, command::TypeRegistry& types) {
    // The first refusal ends the function with its error, and the events added before it stay in
    // the collection.
    TRY(events.add<auth::AuthEvent>(types));
    TRY(events.add<export_::VideoExportProgress>(types));
    TRY(events.add<imagegen::comfy::ComfyProgress>(types));
    TRY(events.add<imagegen::figcount::FigcountDownloadProgress>(types));
    TRY(events.add<imagegen::figcount::FigcountGateNotice>(types));
    TRY(events.add<gpu_coordination::GpuWaiting>(types));
    TRY(events.add<gpu_coordination::GpuWaitingResolved>(types));
    TRY(events.add<McpDataChanged>(types));
    TRY(events.add<project::DocumentFileChanged>(types));
    TRY(events.add<embedding::EmbeddingStatus>(types, embedding::EMBEDDING_STATUS_EVENT));
    TRY(events.add<local_llm::LlmStatus>(types, local_llm::LLM_STATUS_EVENT));
    TRY(events.add<local_tts::TtsStatus>(types, local_tts::TTS_STATUS_EVENT));
    TRY(events.add<local_tts_codec::CodecTtsStatus>(types, local_tts_codec::CODEC_STATUS_EVENT));
    TRY(events.add<local_tts::speech::MessageStatus>(types,
                                                     local_tts::speech::MESSAGE_STATUS_EVENT));
    TRY(events.add<chat::ChatThinking>(types, chat::CHAT_THINKING_EVENT));
    TRY(events.add<chat::ChatToken>(types, chat::CHAT_TOKEN_EVENT));
    TRY(events.add<chat::RagSources>(types, chat::RAG_SOURCES_EVENT));
    TRY(events.add<knowledge::IndexingProgress>(types, knowledge::INDEXING_PROGRESS_EVENT));
    TRY(events.add<memory::MemorySnapshot>(types, memory::SNAPSHOT_EVENT));
    TRY(events.add<memory::ServiceChangedPayload>(types, memory::SERVICE_CHANGED_EVENT));
    TRY(events.add<model_download::ModelDownloadProgress>(
        types, model_download::MODEL_DOWNLOAD_PROGRESS_EVENT));
    // This event has no payload record, so it is added by name alone, and its outcome is the
    // outcome of the whole registration.
    return events.add_without_payload(context::CLOSE_REQUESTED_EVENT);
}

}  // namespace tolvane::ipc
