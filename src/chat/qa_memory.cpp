/*
 * Turns a finished question and answer into a chunk that can be searched for. remember_exchange
 * queues a task that waits for the embedding model; that task queues a second one on the loader's
 * pool, which holds the model and has store_qa_pair embed and insert the text. Errors travel up as
 * text and end as warnings in the log.
 */
#include "chat/qa_memory.hpp"

#include <cstdio>

#include "infra/log.hpp"
#include "infra/task.hpp"
#include "infra/unicode_space.hpp"
#include "infra/utf8.hpp"
#include "knowledge/chunk_store.hpp"
#include "knowledge/knowledge_db.hpp"
#include "local_llm/chat_reply.hpp"

namespace tolvane::chat {
namespace {

constexpr std::string_view TARGET = "chat";

std::string_view trim_end(std::string_view text) {
    // Works from the end, byte by byte: "done. \n" loses two bytes, and a blank text ends up
    // empty.
    while (!text.empty() && trim_unicode_space(text.substr(text.size() - 1)).empty()) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::string answer_without_truncation_note(std::string_view reply) {
    for (const std::string_view note : {local_llm::REPETITION_NOTE, local_llm::LIMIT_NOTE}) {
        // Only the end is compared, so a note inside the reply stays, and the return means that at
        // most one note is removed.
        if (reply.ends_with(note)) {
            return std::string(trim_end(reply.substr(0, reply.size() - note.size())));
        }
    }
    return std::string(reply);
}

TextResult<void> store_qa_pair(embedding::Embedder& model, const Exchange& exchange) {
    // The vector, the hash and the stored chunk are all made from this one string. The question
    // goes in uncut.
    const std::string content = "User asked: " + exchange.question + "\n\nAssistant answered: " +
                                std::string(utf8::prefix(exchange.answer, MEMORY_ANSWER_BYTES));
    // Embedding comes before the database is opened, so a failure here leaves nothing behind.
    auto vector = model.embed(content, /*is_query=*/false);
    if (!vector) return std::unexpected("embedding Q&A pair failed: " + vector.error());
    const std::string hash = knowledge::content_hash(content);
    auto db = knowledge::open_knowledge_db(exchange.project_id);
    if (!db) return std::unexpected("open knowledge.db failed: " + db.error().message);
    const std::string source_id = exchange.conversation_id + ":" + std::to_string(exchange.number);
    auto stored =
        knowledge::insert_chunks(*db, knowledge::CHAT_SOURCE, source_id,
                                 {{content, exchange.title, 0, std::move(*vector)}}, hash);
    if (!stored) return std::unexpected("upsert chat chunk failed: " + stored.error().message);
    std::printf("[chat] Embedded Q&A pair for conversation %s (msg %zu)\n",
                exchange.conversation_id.c_str(), exchange.number);
    std::fflush(stdout);
    return {};
}

void remember_exchange(Executor& waiting, const embedding::EmbeddingState& state,
                       const embedding::EmbeddingLoader& loader, Exchange exchange) {
    // Copies share the engine's handles, so the task owns what it reaches.
    post_task(waiting, [state = state, loader = loader, exchange = std::move(exchange)]() mutable {
        if (auto ready = embedding::ensure_loaded(state, loader); !ready) {
            log::write(log::Level::Warn, TARGET,
                       "skipping Q&A memory embed (embedding model unavailable)",
                       {{"error", ready.error()}});
            return;
        }
        // The handle and the exchange are copied in, since the outer task may be gone when this
        // one runs.
        post_task(*loader.shelf.blocking, [model = state.model, exchange] {
            // `held` lives until the task ends, which covers the whole use of the model in
            // store_qa_pair.
            const embedding::HeldModel held = embedding::hold_model(*model);
            // Unloaded meanwhile: the memory is skipped.
            if (held.model == nullptr) return;
            if (auto stored = store_qa_pair(*held.model, exchange); !stored) {
                log::write(log::Level::Warn, TARGET, "failed to embed Q&A pair",
                           {{"error", stored.error()}});
            }
        });
    });
}

}  // namespace tolvane::chat
