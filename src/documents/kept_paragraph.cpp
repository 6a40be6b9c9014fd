/*
 * Decides whether a converted paragraph still says what its previous JSON node said, and if so
 * returns that node under the new id. Both sides are reduced by runs_of to lists of Run, where
 * neighbouring texts with equal markdown marks are merged, and the lists are compared. A word
 * split only by a text colour therefore equals the same word in one piece.
 */
#include "documents/kept_paragraph.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include <nlohmann/json.hpp>

#include "documents/tiptap_writer.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::project::tiptap {

namespace {

using Json = nlohmann::json;

// The marks the markdown of a document writes; the editor's others (a text
// colour) live in the sidecar alone.
constexpr std::array<std::string_view, 7> MARKDOWN_MARKS{"bold",      "italic",    "strike", "code",
                                                         "underline", "highlight", "link"};

// A stretch of text under one set of markdown marks, or a hard break.
struct Run {
    bool hard_break = false;
    std::string text;
    std::vector<std::string> marks;  // sorted; a link with its href

    bool operator==(const Run&) const = default;
};

// Empty for a non-object, a missing key or a value that is not a string, so a malformed node does
// not throw here.
std::string string_at(const Json& object, std::string_view key) {
    if (!object.is_object()) return {};
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::vector<std::string> markdown_marks(const Json& node) {
    std::vector<std::string> marks;
    const auto found = node.find("marks");
    if (found == node.end() || !found->is_array()) return marks;
    for (const Json& mark : *found) {
        std::string type = string_at(mark, "type");
        if (std::ranges::find(MARKDOWN_MARKS, type) == MARKDOWN_MARKS.end()) continue;
        // The href becomes part of the mark, so links to different targets differ. The mark is
        // known to be an object, since its type was found; value() would throw on anything else.
        if (type == "link") type += '\n' + string_at(mark.value("attrs", Json::object()), "href");
        marks.push_back(std::move(type));
    }
    // Sorted so that bold in italic equals italic in bold.
    std::ranges::sort(marks);
    return marks;
}

// None for content that holds a node other than text and hard breaks.
std::optional<std::vector<Run>> runs_of(const Json& content) {
    std::vector<Run> runs;
    // Content that is not an array counts as an empty paragraph.
    if (!content.is_array()) return runs;
    for (const Json& node : content) {
        const std::string type = string_at(node, "type");
        if (type == "hardBreak") {
            runs.push_back({.hard_break = true});
            continue;
        }
        if (type != "text") return std::nullopt;
        std::string text = string_at(node, "text");
        if (text.empty()) continue;
        std::vector<std::string> marks = markdown_marks(node);
        if (!runs.empty() && !runs.back().hard_break && runs.back().marks == marks) {
            runs.back().text += text;
        } else {
            runs.push_back({.text = std::move(text), .marks = std::move(marks)});
        }
    }
    return runs;
}

}  // namespace

std::optional<std::string> kept_paragraph_json(const Paragraph& converted,
                                               std::string_view previous_node,
                                               std::string_view id) {
    if (previous_node.empty()) return std::nullopt;
    // With exceptions off, bad JSON gives a discarded value, which is not an object.
    auto node = Json::parse(previous_node, nullptr, false);
    if (!node.is_object() || string_at(node, "type") != "paragraph") return std::nullopt;
    const auto previous = runs_of(node.value("content", Json::array()));
    const auto now = runs_of(Json::parse(inline_content_json(converted.content)));
    // The check of previous comes first because two empty optionals compare equal, which would
    // keep a node whose content was never compared.
    if (!previous || previous != now) return std::nullopt;
    node["attrs"]["id"] = id;
    return json::write_compact(node);
}

}  // namespace tolvane::project::tiptap
