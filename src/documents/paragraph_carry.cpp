#include "documents/paragraph_carry.hpp"

#include <algorithm>

#include "documents/markdown_to_tiptap.hpp"
#include "documents/tiptap_nodes.hpp"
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

nlohmann::json::array_t rejoin_split_paragraphs(nlohmann::json::array_t nodes,
                                                const PreviousParagraphs& previous) {
    if (previous.split_runs.empty()) return nodes;
    const std::size_t look_ahead = std::min(MAX_SPLIT_RUN, previous.longest_split_run);
    nlohmann::json::array_t joined;
    joined.reserve(nodes.size());
    std::size_t i = 0;
    while (i < nodes.size()) {
        if (!has_type(nodes[i], "paragraph")) {
            joined.push_back(std::move(nodes[i++]));
            continue;
        }
        std::size_t run_end = 0;  // just past the longest matching run; 0: none
        std::vector<std::string> texts{node_plain_text(nodes[i])};
        if (previous.split_run_starts.contains(texts.front())) {
            for (std::size_t next = i + 1; next < nodes.size() && texts.size() < look_ahead &&
                                           has_type(nodes[next], "paragraph");
                 ++next) {
                texts.push_back(node_plain_text(nodes[next]));
                if (previous.split_runs.contains(texts)) run_end = next + 1;
            }
        }
        if (run_end == 0) {
            joined.push_back(std::move(nodes[i++]));
            continue;
        }
        nlohmann::json::array_t content;
        for (std::size_t part = i; part < run_end; ++part) {
            if (part > i) content.push_back({{"type", "hardBreak"}});
            const auto part_content = nodes[part].find("content");
            if (part_content == nodes[part].end() || !part_content->is_array()) continue;
            for (nlohmann::json& child : *part_content) content.push_back(std::move(child));
        }
        joined.push_back({{"type", "paragraph"}, {"content", std::move(content)}});
        i = run_end;
    }
    return joined;
}

void assign_paragraph_ids(nlohmann::json::array_t& nodes, PreviousParagraphs& previous) {
    ParagraphIdSet used;
    for (nlohmann::json& node : nodes) {
        if (!has_type(node, "paragraph")) {
            assign_fresh_paragraph_ids(node, used);
            continue;
        }
        std::optional<std::string> id;
        const std::string text = node_plain_text(node);
        const std::string_view trimmed = trim_text(text);
        if (!trimmed.empty() && !previous.ids_by_text.empty()) {
            const auto queue = previous.ids_by_text.find(std::string(trimmed));
            while (!id && queue != previous.ids_by_text.end() && !queue->second.empty()) {
                std::string candidate = std::move(queue->second.front());
                queue->second.pop_front();
                if (!candidate.empty() && used.insert(candidate).second) id = std::move(candidate);
            }
        }
        set_paragraph_id(node, id ? *id : new_paragraph_id(used));
    }
}

}  // namespace tolvane::project::tiptap
