#pragma once
// The Q&A memory: after a reply is stored, the exchange (question and answer,
// the answer cut to 1500 bytes) is embedded as a document and kept in the
// project's knowledge base as the "chat" source "{conversation}:{n}", n the
// exchange's number, labelled with the conversation's title. Retrieval finds
// it again within the same conversation. The work runs detached; its
// failures are logged and never reach the send.
//
// Threads: remember_exchange returns at once; the embedding runs on the
// loader's blocking pool under the model slot.

#include <cstddef>
#include <string>
#include <string_view>

#include "embedding/embedder.hpp"
#include "embedding/embedding_state.hpp"
#include "embedding/load_on_demand.hpp"
#include "infra/executor.hpp"
#include "infra/result.hpp"

namespace tolvane::chat {

inline constexpr std::size_t MEMORY_ANSWER_BYTES = 1500;

struct Exchange {
    std::string project_id;
    std::string conversation_id;
    std::string title;
    std::string question;
    std::string answer;
    std::size_t number = 0;
};

// The answer as remembered: a trailing truncation note of the local model
// removed, and the white space before it.
std::string answer_without_truncation_note(std::string_view reply);

// One exchange embedded and stored. Errors: "embedding Q&A pair failed: {}",
// "open knowledge.db failed: {}", "upsert chat chunk failed: {}".
TextResult<void> store_qa_pair(embedding::Embedder& model, const Exchange& exchange);

// Loads the model on demand and stores the exchange, all off the caller's
// thread on `waiting`, since the task waits for the load; it keeps its own
// handles of the engine.
void remember_exchange(Executor& waiting, const embedding::EmbeddingState& state,
                       const embedding::EmbeddingLoader& loader, Exchange exchange);

}  // namespace tolvane::chat
