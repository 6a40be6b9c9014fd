#pragma once
// The knowledge-base records that cross the interface, with snake_case keys:
// one ranked search hit, the base's counts and an indexing run's progress.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"

namespace tolvane::knowledge {

// The event that carries an indexing run's progress to the interface.
inline constexpr std::string_view INDEXING_PROGRESS_EVENT = "indexing:progress";

// One hit of `knowledge_search` and `rag_search`, closest first.
struct SearchResult {
    // "file", "chat" or "research".
    std::string source_type;
    // For files, the file's path.
    std::string source_id;
    std::int32_t chunk_index = 0;
    std::string content;
    // The headings above the chunk joined with " > ".
    std::optional<std::string> heading_context;
    // Smaller is closer.
    double distance = 0;
    std::int64_t char_offset = 0;
};
BOOST_DESCRIBE_STRUCT(SearchResult, (),
                      (source_type, source_id, chunk_index, content, heading_context, distance,
                       char_offset))

// Counts of the project's knowledge base.
struct KnowledgeStats {
    std::uint64_t total_chunks = 0;
    std::uint64_t file_chunks = 0;
    std::uint64_t chat_chunks = 0;
    std::uint64_t research_chunks = 0;
    std::uint64_t file_count = 0;
    std::uint64_t conversation_count = 0;
    std::uint64_t db_size_bytes = 0;
};
BOOST_DESCRIBE_STRUCT(KnowledgeStats, (),
                      (total_chunks, file_chunks, chat_chunks, research_chunks, file_count,
                       conversation_count, db_size_bytes))

// The payload of "indexing:progress": before each file, its 1-based place in
// the run; at the end of a run, current = total and file "done", with the
// files that could not be indexed when there were any.
struct IndexingProgress {
    std::uint64_t current = 0;
    std::uint64_t total = 0;
    std::string file;
    std::optional<std::uint64_t> skipped;
    // "{file}: {why}" of the first skipped file.
    std::optional<std::string> first_skipped;
};
BOOST_DESCRIBE_STRUCT(IndexingProgress, (), (current, total, file, skipped, first_skipped))

constexpr auto json_record(std::type_identity<IndexingProgress>) {
    return json::record({}, json::field("skipped", json::Flag::SkipIfAbsent),
                        json::field("first_skipped", json::Flag::SkipIfAbsent));
}

}  // namespace tolvane::knowledge
