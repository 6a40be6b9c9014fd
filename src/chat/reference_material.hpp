#pragma once
// What a chat send gathers before a model is asked, and the user turn built
// from it: the attached files (always, within the memory's budget), with the
// "Files" toggle the nearest passages of the project's knowledge base and
// this conversation's memories within the distance threshold (minus those of
// an attached file), with the "Web" toggle three web results; each numbered
// as a source in that order. Best effort: a failed search is logged as a
// warning and the send goes on without it.
//
// Threads: blocks; any but the main thread and a thread of the loader's
// blocking pool.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "chat/prepared_prompt.hpp"
#include "chat_records/send_records.hpp"
#include "chat_records/web_result.hpp"
#include "embedding/embedding_state.hpp"
#include "embedding/load_on_demand.hpp"
#include "infra/result.hpp"

namespace tolvane::chat {

inline constexpr double DISTANCE_THRESHOLD = 1.5;
inline constexpr std::size_t ATTACHMENT_SNIPPET_CHARS = 200;

using WebSearch = std::function<TextResult<std::vector<WebResult>>(std::string_view query)>;

struct ReferenceSources {
    // A copy that shares the engine's handles.
    embedding::EmbeddingState embedding;
    const embedding::EmbeddingLoader& loader;
    WebSearch web_search;
    // The machine's memory in whole GiB, which sets the attachments' budget.
    std::uint64_t total_ram_gb = 0;
};

PreparedPrompt gather_reference_material(const SendChatMessageInput& input,
                                         const ReferenceSources& sources);

}  // namespace tolvane::chat
