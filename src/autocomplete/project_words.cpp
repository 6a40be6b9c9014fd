/*
 * Gathers a project's words from one of two sources. `project_words` first has `document_words`
 * run `count_words` over each stored text chunk, and turns to `handle_words` when that yields
 * nothing. The two are never mixed: document words carry real counts, handle words a flat 1.
 */
#include "autocomplete/project_words.hpp"

#include <vector>

#include "infra/ascii.hpp"
#include "infra/unicode_case.hpp"
#include "knowledge/knowledge_db.hpp"
#include "knowledge/knowledge_queries.hpp"
#include "project/existing_project.hpp"
#include "project/file_handles.hpp"

namespace tolvane::autocomplete {
namespace {

// Measured in bytes, so a handle piece such as "né" passes with two characters.
constexpr std::size_t MIN_WORD_BYTES = 3;

}  // namespace

// Anything but an ASCII letter ends a word: "don't" counts "don" and drops "t", and "café" counts
// "caf". Counts add up across calls with the same map.
void count_words(std::string_view text, WordCounts& counts) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (!is_ascii_alpha(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && is_ascii_alpha(text[end])) ++end;
        if (end - i >= MIN_WORD_BYTES) {
            ++counts[ascii_lower(text.substr(i, end - i))];
        }
        i = end;
    }
}

WordCounts handle_words(std::span<const std::string> handles) {
    WordCounts words;
    for (std::string_view handle : handles) {
        for (;;) {
            // For "Hero/Al/forest" the pieces are "hero", "al" (2 bytes, dropped) and "forest".
            // Without a further slash `substr` takes the rest and the loop ends; empty pieces fail
            // the length test.
            const std::size_t slash = handle.find('/');
            std::string piece = lower_case(handle.substr(0, slash));
            // `emplace` leaves an existing key alone, so a repeated piece stays at 1.
            if (piece.size() >= MIN_WORD_BYTES) words.emplace(std::move(piece), 1);
            if (slash == std::string_view::npos) break;
            handle.remove_prefix(slash + 1);
        }
    }
    return words;
}

WordCounts document_words(std::string_view project_id, std::ostream& err) {
    auto db = knowledge::open_knowledge_db_read_only(project_id);
    if (!db) return {};
    WordCounts counts;
    auto read = knowledge::for_each_chunk_text(
        *db, [&counts](std::string_view text) { count_words(text, counts); });
    if (read) return counts;
    const std::string& message = read.error().error.message;
    if (read.error().stage == knowledge::ChunkTextsStage::Query) {
        err << "[autocomplete] failed to query doc_chunks: " << message << "\n";
    } else {
        // Words of half the rows would rank the project unevenly: none at all.
        err << "[autocomplete] failed to read doc_chunks rows: " << message << "\n";
    }
    return {};
}

TextResult<WordCounts> project_words(std::string_view project_id, std::ostream& err) {
    // The knowledge base is looked at only for a project that exists.
    if (auto folder = project::existing_project_dir(project_id)) {
        WordCounts documents = document_words(project_id, err);
        // An empty map stands for no base, a failed read or no usable words alike; each falls
        // through to the handles.
        if (!documents.empty()) return documents;
    }
    auto handles = project::get_all_project_handles(project_id);
    if (!handles) return std::unexpected("failed to get handles: " + handles.error().display());
    std::vector<std::string> texts;
    for (project::HandleInfo& info : *handles) texts.push_back(std::move(info.handle));
    return handle_words(texts);
}

}  // namespace tolvane::autocomplete
