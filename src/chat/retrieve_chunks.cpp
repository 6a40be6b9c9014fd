/*
 * Embeds the question, searches the project's knowledge base once and splits the hits into
 * documents and memories. Each group is cut to its own limit before the two are joined and sorted
 * by distance, so neither kind can crowd out the other. The filtering happens after the search, so
 * the answer can be short or empty even when the search returned its full number of hits.
 */
#include "chat/retrieve_chunks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "infra/log.hpp"
#include "knowledge/knowledge_db.hpp"
#include "knowledge/knowledge_queries.hpp"

namespace tolvane::chat {
namespace {

using knowledge::SearchResult;

constexpr std::string_view TARGET = "studio_lib::chat::send";

// The colon keeps ids apart that begin alike: conversation "c1" owns "c1:4" but not "c12:4".
// Without a conversation id no memory matches.
bool is_memory_of(const SearchResult& hit, const std::optional<std::string>& conversation_id) {
    return conversation_id && hit.source_id.starts_with(*conversation_id + ":");
}

}  // namespace

TextResult<std::vector<SearchResult>> retrieve_chunks_blocking(
    std::string_view query, std::string_view project_id,
    const std::optional<std::string>& conversation_id, embedding::ModelSlot& slot) {
    // Kept in a named local until the function returns, because the model is used through it.
    const embedding::HeldModel held = embedding::hold_model(slot);
    if (held.model == nullptr) return std::unexpected<std::string>("Embedding pipeline not loaded");
    auto vector = held.model->embed(query, /*is_query=*/true);
    if (!vector) return std::unexpected("embedding failed: " + vector.error());
    auto db = TRY(knowledge::as_text(knowledge::open_knowledge_db(project_id)));

    // A failed count reads as 0: the numbers only explain an empty answer in the log.
    log::info(TARGET,
              "[chat] RAG search: project={} file_chunks_in_db={} vec_rows={} query_emb_dim={}",
              project_id, knowledge::count_chunks_by_type(db, knowledge::FILE_SOURCE).value_or(0),
              knowledge::count_vectors(db).value_or(0), vector->size());
    const std::vector<SearchResult> hits = TRY(
        knowledge::as_text(knowledge::search_similar(db, *vector, NEIGHBOURS_ASKED, std::nullopt)));
    log::info(TARGET, "[chat] RAG search_chunks returned: {}", hits.size());

    std::vector<SearchResult> documents;
    std::vector<SearchResult> memories;
    for (const SearchResult& hit : hits) {
        log::debug(TARGET, "[chat] RAG raw result: type={} id={} dist={}", hit.source_type,
                   hit.source_id, hit.distance);
        if (hit.source_type != knowledge::CHAT_SOURCE) {
            documents.push_back(hit);
        } else if (is_memory_of(hit, conversation_id)) {
            memories.push_back(hit);
        }
    }
    // resize keeps the front of the list, so what survives depends on the order in which the
    // search returned the hits.
    if (documents.size() > DOCUMENT_CHUNKS_KEPT) documents.resize(DOCUMENT_CHUNKS_KEPT);
    if (memories.size() > MEMORY_CHUNKS_KEPT) memories.resize(MEMORY_CHUNKS_KEPT);
    // Documents must come first here, as the stable sort keeps this order for ties: documents at
    // 0.2 and 0.5 with a memory at 0.2 end as document, memory, document.
    documents.insert(documents.end(), memories.begin(), memories.end());
    // Strictly nearer goes first, so ties keep documents ahead; a NaN is never nearer, and
    // ranks with the farthest so the order stays a proper one.
    std::ranges::stable_sort(documents, {}, [](const SearchResult& hit) {
        return std::isnan(hit.distance) ? std::numeric_limits<double>::infinity() : hit.distance;
    });
    return documents;
}

}  // namespace tolvane::chat
