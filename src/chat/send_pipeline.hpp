#pragma once
// The chat send behind send_chat_message: the route (the on-device model,
// the cloud, or an enabled provider the user registered), the heavy-service
// slot for the local model or the GPU host's admission for a provider, the
// conversation (created when the send names none) and the user's message
// stored, the reference material gathered, the reply from the route's
// backend stored with its sources, and the exchange handed to the Q&A
// memory. The guards taken are held until the send returns.
//
// Errors (texts): "Could not look up the selected model provider: {}", "The
// selected model provider is unavailable or was removed. Pick a different
// model in the chat settings.", the heavy slot's or the admission's refusal
// (the admission's of the kind Refused, with its record), a store failure's
// display text ("Database error: ..."), the backend's.
// Threads: blocks; any but the main thread and a thread of the blocking pool.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "auth/account_places.hpp"
#include "auth/auth_state.hpp"
#include "chat_records/model_provider.hpp"
#include "chat_records/send_records.hpp"
#include "embedding/embedding_state.hpp"
#include "embedding/load_on_demand.hpp"
#include "infra/executor.hpp"
#include "infra/result.hpp"
#include "research/web_search_config.hpp"

namespace tolvane::local_llm {
struct LlmState;
struct LlamaBackendHolder;
}  // namespace tolvane::local_llm
namespace tolvane::memory {
class MemoryManager;
}
namespace tolvane::gpu_coordination {
class PoolAccess;
}

namespace tolvane::chat {

// The first enabled provider of that id, none when there is no such provider,
// or the store's failure.
using ProviderFinder =
    std::function<TextResult<std::optional<ModelProvider>>(std::string_view provider_id)>;

// What a send reaches of the application.
struct ChatServices {
    Executor& waiting;
    Executor& blocking;
    auth::AuthState& auth;
    auth::AccountPlaces places;
    local_llm::LlmState& llm;
    const local_llm::LlamaBackendHolder& backend;
    memory::MemoryManager& memory;
    std::shared_ptr<gpu_coordination::PoolAccess> pools;
    // Copies that share the engine's handles.
    embedding::EmbeddingState embedding;
    embedding::EmbeddingLoader loader;
    research::WebSearchConfig web_search;
    ProviderFinder find_provider;
    std::uint64_t total_ram_gb = 0;
};

KindedResult<SendChatMessageResult> send_chat_message(const ChatServices& services,
                                                      const SendChatMessageInput& input);

}  // namespace tolvane::chat
