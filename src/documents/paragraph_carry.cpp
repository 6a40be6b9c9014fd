#include "documents/paragraph_carry.hpp"

#include <algorithm>

#include "documents/markdown_to_tiptap.hpp"
#include "documents/tiptap_text.hpp"

namespace tolvane::project::tiptap {

namespace {

// The merge pass never looks further ahead than this many paragraphs.
constexpr std::size_t MAX_SPLIT_RUN = 64;

bool has_type(const nlohmann::json& node, std::string_view type) {
    if (!node.is_object()) return false;
    const auto found = node.find("type");
    return found != node.end() && found->is_string() &&
           found->get_ref<const std::string&>() == type;
}

// The id of a top-level paragraph as paragraphs_of_doc takes it.
const std::string* paragraph_id(const nlohmann::json& node) {
    if (!has_type(node, "paragraph")) return nullptr;
    const auto attrs = node.find("attrs");
    if (attrs == node.end() || !attrs->is_object()) return nullptr;
    const auto id = attrs->find("id");
    if (id == attrs->end() || !id->is_string()) return nullptr;
    return &id->get_ref<const std::string&>();
}

}  // namespace

std::optional<std::vector<std::string>> hard_break_segments(const nlohmann::json& paragraph) {
    if (!paragraph.is_object()) return std::nullopt;
    const auto content = paragraph.find("content");
    if (content == paragraph.end() || !content->is_array() || content->empty()) return std::nullopt;
    if (std::none_of(content->begin(), content->end(),
                     [](const nlohmann::json& child) { return has_type(child, "hardBreak"); }))
        return std::nullopt;
    std::vector<std::string> segments(1);
    for (const nlohmann::json& child : *content) {
        if (has_type(child, "hardBreak"))
            segments.emplace_back();
        else
            segments.back() += node_plain_text(child);
    }
    if (std::any_of(segments.begin(), segments.end(),
                    [](const std::string& segment) { return trim_text(segment).empty(); }))
        return std::nullopt;
    return segments;
}

PreviousParagraphs read_previous_paragraphs(std::optional<std::string_view> previous_sidecar) {
    PreviousParagraphs previous;
    if (!previous_sidecar) return previous;
    const nlohmann::json document = nlohmann::json::parse(*previous_sidecar, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return previous;
    const auto content = document.find("content");
    if (content == document.end() || !content->is_array()) return previous;
    for (const nlohmann::json& node : *content) {
        const std::string* id = paragraph_id(node);
        if (!id) continue;
        const std::string text = node_plain_text(node);
        const std::string_view trimmed = trim_text(text);
        if (trimmed.empty()) continue;
        previous.ids_by_text[std::string(trimmed)].push_back(*id);
        if (auto segments = hard_break_segments(node)) {
            previous.split_run_starts.insert(segments->front());
            previous.longest_split_run = std::max(previous.longest_split_run, segments->size());
            previous.split_runs.insert(std::move(*segments));
        }
    }
    return previous;
}

std::vector<Block> rejoin_split_paragraphs(std::vector<Block> blocks,
                                           const PreviousParagraphs& previous) {
    if (previous.split_runs.empty()) return blocks;
    const std::size_t look_ahead = std::min(MAX_SPLIT_RUN, previous.longest_split_run);
    auto paragraph_at = [&](std::size_t index) { return std::get_if<Paragraph>(&blocks[index]); };
    std::vector<Block> joined;
    joined.reserve(blocks.size());
    std::size_t i = 0;
    while (i < blocks.size()) {
        const Paragraph* first = paragraph_at(i);
        if (!first) {
            joined.push_back(std::move(blocks[i++]));
            continue;
        }
        std::size_t run_end = 0;  // just past the longest matching run; 0: none
        std::vector<std::string> texts{plain_text(first->content)};
        if (previous.split_run_starts.contains(texts.front())) {
            for (std::size_t next = i + 1;
                 next < blocks.size() && texts.size() < look_ahead && paragraph_at(next); ++next) {
                texts.push_back(plain_text(paragraph_at(next)->content));
                if (previous.split_runs.contains(texts)) run_end = next + 1;
            }
        }
        if (run_end == 0) {
            joined.push_back(std::move(blocks[i++]));
            continue;
        }
        Paragraph merged;
        for (std::size_t part = i; part < run_end; ++part) {
            if (part > i) merged.content.push_back({{}, {}, true});
            for (InlineNode& node : paragraph_at(part)->content)
                merged.content.push_back(std::move(node));
        }
        joined.emplace_back(std::move(merged));
        i = run_end;
    }
    return joined;
}

std::string ParagraphIdAssigner::top_level(std::string_view plain_text) {
    const std::string_view trimmed = trim_text(plain_text);
    if (!trimmed.empty() && !m_previous.ids_by_text.empty()) {
        const auto queue = m_previous.ids_by_text.find(std::string(trimmed));
        while (queue != m_previous.ids_by_text.end() && !queue->second.empty()) {
            std::string candidate = std::move(queue->second.front());
            queue->second.pop_front();
            if (!candidate.empty() && m_used.insert(candidate).second) return candidate;
        }
    }
    return fresh();
}

}  // namespace tolvane::project::tiptap
