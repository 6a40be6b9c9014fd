#include "autocomplete/project_words.hpp"

#include <set>
#include <vector>

#include "infra/ascii.hpp"
#include "infra/paths.hpp"
#include "infra/sqlite.hpp"
#include "infra/unicode_case.hpp"
#include "project/existing_project.hpp"
#include "project/file_handles.hpp"

namespace tolvane::autocomplete {
namespace {

constexpr std::size_t MIN_WORD_BYTES = 3;

// A read-only SQLite URI; the characters a URI gives meaning to are escaped.
std::string read_only_uri(const std::filesystem::path& path) {
    std::string uri = "file:";
    for (char c : path.string()) {
        if (c == '%' || c == '?' || c == '#') {
            constexpr char HEX[] = "0123456789ABCDEF";
            uri += '%';
            uri += HEX[static_cast<unsigned char>(c) >> 4];
            uri += HEX[static_cast<unsigned char>(c) & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + "?mode=ro";
}

}  // namespace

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
            std::string word(text.substr(i, end - i));
            for (char& c : word) c = static_cast<char>(c | 0x20);
            ++counts[word];
        }
        i = end;
    }
}

WordCounts handle_words(std::span<const std::string> handles) {
    WordCounts words;
    for (std::string_view handle : handles) {
        for (;;) {
            const std::size_t slash = handle.find('/');
            std::string piece = lower_case(handle.substr(0, slash));
            if (piece.size() >= MIN_WORD_BYTES) words.emplace(std::move(piece), 1);
            if (slash == std::string_view::npos) break;
            handle.remove_prefix(slash + 1);
        }
    }
    return words;
}

WordCounts document_words(const std::filesystem::path& knowledge_db, std::ostream& err) {
    auto db = sqlite::Connection::open(read_only_uri(knowledge_db));
    if (!db) return {};
    auto query = db->prepare("SELECT content FROM doc_chunks");
    if (!query) {
        err << "[autocomplete] failed to query doc_chunks: " << query.error().message << "\n";
        return {};
    }
    WordCounts counts;
    for (;;) {
        auto step = query->step();
        if (!step) {
            // Words of half the rows would rank the project unevenly: none at all.
            err << "[autocomplete] failed to read doc_chunks rows: " << step.error().message
                << "\n";
            return {};
        }
        if (*step == sqlite::Step::Done) return counts;
        if (query->column_type(0) != sqlite::ColumnType::Text) continue;
        count_words(query->column_text(0), counts);
    }
}

TextResult<WordCounts> project_words(std::string_view project_id, std::ostream& err) {
    // The knowledge base is looked at only for a project that exists.
    if (auto folder = project::existing_project_dir(project_id)) {
        WordCounts documents = document_words(paths::knowledge_db_path(project_id), err);
        if (!documents.empty()) return documents;
    }
    auto handles = project::get_all_project_handles(project_id);
    if (!handles) return std::unexpected("failed to get handles: " + handles.error().display());
    std::vector<std::string> texts;
    for (project::HandleInfo& info : *handles) texts.push_back(std::move(info.handle));
    return handle_words(texts);
}

}  // namespace tolvane::autocomplete
