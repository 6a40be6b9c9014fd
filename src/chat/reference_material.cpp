/*
 * Builds the user turn from the question and the material that attachments and toggles bring in.
 * gather_reference_material collects attached files, then the knowledge chunks that kept_chunks
 * lets through, then web results, and records a source for each. The text blocks come from the
 * research functions, and their citation numbers have to match the sources' indexes, so the order
 * of collection is part of the result. Without material the turn is the user's message unchanged.
 */
#include "chat/reference_material.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chat/reply_text.hpp"
#include "chat/retrieve_chunks.hpp"
#include "embedding/blocking_task.hpp"
#include "infra/log.hpp"
#include "infra/unicode_space.hpp"
#include "infra/utf8.hpp"
#include "research/reference_prompt.hpp"

namespace tolvane::chat {
namespace {

using knowledge::SearchResult;

constexpr std::string_view TARGET = "studio_lib::chat::send";

// The files the attachment block holds: the first `count` that are not blank.
std::vector<const ContextFilePayload*> included_files(const std::vector<ContextFilePayload>& files,
                                                      std::size_t count) {
    // Holds pointers into `files`, so the result is good only while that list lives unchanged.
    std::vector<const ContextFilePayload*> included;
    for (const ContextFilePayload& file : files) {
        // Tested before the push, so a count of 0 gives an empty list. With files A, a blank one,
        // B and C and a count of 2, the result is A and B.
        if (included.size() == count) break;
        if (!trim_unicode_space(file.content).empty()) included.push_back(&file);
    }
    return included;
}

std::vector<SearchResult> search_knowledge(const SendChatMessageInput& input,
                                           const ReferenceSources& sources) {
    embedding::EmbeddingState engine = sources.embedding;
    // Called on the spot; the lambda gives TRY something to return from, so a failed load and a
    // failed search meet in the one check below.
    auto searched = [&]() -> TextResult<std::vector<SearchResult>> {
        TRY(embedding::ensure_loaded(engine, sources.loader));
        // The task captures by reference, which relies on run_blocking returning only after the
        // task has finished.
        return embedding::run_blocking(*sources.loader.shelf.blocking, [&] {
            return retrieve_chunks_blocking(input.content, input.project_id, input.conversation_id,
                                            *engine.model);
        });
    }();
    if (!searched) {
        log::warn(TARGET, "[rag] file search failed: {}", searched.error());
        return {};
    }
    return std::move(*searched);
}

// The chunks that stay: near enough, and not of a file the user attached.
std::vector<SearchResult> kept_chunks(std::vector<SearchResult> hits,
                                      const std::vector<ContextFilePayload>& attached) {
    // Lower than every real distance, so the first comparable hit replaces it. It stays when there
    // are no hits or all distances are NaN, and it feeds only the log line.
    double farthest = -std::numeric_limits<double>::infinity();
    for (const SearchResult& hit : hits) {
        log::debug(TARGET, "[chat] RAG result: dist={:.4} type={} id={}", hit.distance,
                   hit.source_type, hit.source_id);
        if (!std::isnan(hit.distance)) farthest = std::max(farthest, hit.distance);
    }
    const std::size_t returned = hits.size();
    std::erase_if(hits, [](const SearchResult& hit) {
        // NaN needs its own test, because comparing it with the threshold gives false and the hit
        // would stay. A distance of exactly 1.5 is kept, 1.51 is dropped.
        return std::isnan(hit.distance) || hit.distance > DISTANCE_THRESHOLD;
    });
    // Hits with a NaN distance are counted here too: 5 returned and 2 left gives 3.
    const std::size_t above_threshold = returned - hits.size();
    if (!attached.empty()) {
        const std::size_t before = hits.size();
        std::erase_if(hits, [&attached](const SearchResult& hit) {
            return std::ranges::any_of(attached, [&hit](const ContextFilePayload& file) {
                // Compared by ending, so an attached "plot.md" also covers chunks whose source is
                // "notes/plot.md".
                return hit.source_id.ends_with(file.name);
            });
        });
        if (hits.size() < before) {
            log::info(TARGET,
                      "[chat] RAG dedup: dropped {} chunks already covered by attached files",
                      before - hits.size());
        }
    }
    log::info(TARGET, "[chat] RAG: {} results, {} above threshold (max_dist={:.2}), {} injected",
              returned, above_threshold, farthest, hits.size());
    return hits;
}

RagSource chunk_source(std::int32_t index, const SearchResult& chunk) {
    return {.index = index,
            .source_type = chunk.source_type,
            .source_id = chunk.source_id,
            .heading_context = chunk.heading_context,
            .snippet = chunk.content,
            .char_offset = chunk.char_offset,
            .distance = chunk.distance,
            .content_size = chunk.content.size()};
}

RagSource web_source(std::int32_t index, const WebResult& result) {
    // A web result has neither a place in a file nor a vector distance, so both stay empty.
    return {.index = index,
            .source_type = "web",
            .source_id = result.url,
            .heading_context = result.title,
            .snippet = result.snippet,
            .char_offset = std::nullopt,
            .distance = std::nullopt,
            .content_size = result.snippet.size()};
}

}  // namespace

PreparedPrompt gather_reference_material(const SendChatMessageInput& input,
                                         const ReferenceSources& sources) {
    PreparedPrompt prompt{.text = input.content, .sources = {}, .has_context = false};
    const std::vector<ContextFilePayload> no_files;
    // Both branches are lvalues, so no list is copied; `no_files` is a named local in order to
    // outlive this reference.
    const std::vector<ContextFilePayload>& files =
        input.context_files ? *input.context_files : no_files;

    std::optional<research::AttachmentsBlock> attachments;
    if (!files.empty()) {
        attachments = research::build_attachments_block(
            files, research::attachment_budget(sources.total_ram_gb), 1);
    }
    const std::size_t attached_count = attachments ? attachments->count : 0;
    // The block tells only how many files it took, so included_files works out which ones. Both
    // have to pick alike, or a source would name the wrong file.
    for (const ContextFilePayload* file : included_files(files, attached_count)) {
        // The size is read before the push, so the first source gets index 1.
        prompt.sources.push_back({.index = static_cast<std::int32_t>(prompt.sources.size() + 1),
                                  .source_type = "attached",
                                  .source_id = file->name,
                                  .heading_context = std::nullopt,
                                  .snippet = std::string(utf8::first_characters(
                                      file->content, ATTACHMENT_SNIPPET_CHARS)),
                                  .char_offset = std::nullopt,
                                  .distance = std::nullopt,
                                  .content_size = file->content.size()});
    }

    std::vector<SearchResult> chunks;
    std::vector<WebResult> web_results;
    if (input.rag_files.value_or(false))
        chunks = kept_chunks(search_knowledge(input, sources), files);
    if (input.rag_web.value_or(false)) {
        auto found = sources.web_search(input.content);
        if (found) {
            web_results = std::move(*found);
        } else {
            log::warn(TARGET, "[rag] web search failed: {}", found.error());
        }
    }
    // Chunks come before web results, as in the arguments of build_context_block below; swapping
    // the two loops would pair citations with the wrong sources.
    for (const SearchResult& chunk : chunks) {
        prompt.sources.push_back(
            chunk_source(static_cast<std::int32_t>(prompt.sources.size() + 1), chunk));
    }
    for (const WebResult& result : web_results) {
        prompt.sources.push_back(
            web_source(static_cast<std::int32_t>(prompt.sources.size() + 1), result));
    }

    const std::optional<std::string> references =
        research::build_context_block(chunks, web_results);
    if (!attachments && !references) return prompt;
    std::string context(research::CONTEXT_OPEN);
    if (attachments) context += attachments->text;
    if (references) {
        std::string_view inner = *references;
        // Attachments and references share one outer wrapper, so the inner one is cut off. The cut
        // goes by length alone and needs a block that begins with CONTEXT_OPEN and ends with
        // CONTEXT_CLOSE.
        inner.remove_prefix(research::CONTEXT_OPEN.size());
        inner.remove_suffix(research::CONTEXT_CLOSE.size());
        // The reference block is numbered without regard to the attachments. With two of them the
        // first chunk is source 3, so the block's numbers move up by 2.
        context += attached_count > 0 ? offset_citation_numbers(inner, attached_count)
                                      : std::string(inner);
    }
    context += research::CONTEXT_CLOSE;
    prompt.text = research::build_rag_prompt(input.content, context, prompt.sources.size());
    prompt.has_context = true;
    return prompt;
}

}  // namespace tolvane::chat
