/*
 * Looks up the services a chat send needs in the managed state, joins them with the runtime's
 * executors and registers the bundle for later lookups. What it looks up must be managed before it
 * runs, because the results are dereferenced at once.
 */
#include "chat/chat_setup.hpp"

#include "auth/account_places.hpp"
#include "chat/send_pipeline.hpp"
#include "embedding/embedding_state.hpp"
#include "embedding/load_on_demand.hpp"
#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"
#include "local_llm/llama_backend.hpp"
#include "local_llm/llm_state.hpp"
#include "memory/budget.hpp"
#include "memory/coordination_pools.hpp"
#include "memory/manager.hpp"
#include "model_providers/provider_lookup.hpp"
#include "research/web_search_config.hpp"

namespace tolvane::chat {

void manage_chat_services(ManagedState& state, Runtime& runtime) {
    const std::shared_ptr<memory::MemoryManager> memory = state.shared<memory::MemoryManager>();
    // The designated initializers have to keep the field order of ChatServices. The provider
    // lookup is stored as a function and so runs at each call, while the total RAM is read once,
    // here.
    state.manage(std::make_shared<ChatServices>(ChatServices{
        .waiting = runtime.waiting_executor(),
        .blocking = runtime.blocking_executor(),
        .auth = *state.get<auth::AuthState>(),
        .places = auth::application_places(),
        .llm = *state.get<local_llm::LlmState>(),
        .backend = *state.get<local_llm::LlamaBackendHolder>(),
        .memory = *memory,
        .pools = memory::coordination_pools(memory),
        .embedding = *state.get<embedding::EmbeddingState>(),
        .loader = *state.get<embedding::EmbeddingLoader>(),
        .web_search = *state.get<research::WebSearchConfig>(),
        .find_provider =
            [](std::string_view id) { return model_providers::find_enabled_provider(id); },
        .total_ram_gb = memory::read_total_ram_gb()}));
}

}  // namespace tolvane::chat
