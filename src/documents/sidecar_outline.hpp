#pragma once
// The top-level paragraphs of a sidecar's JSON text, read in one pass without
// building a JSON value: a previous sidecar is as large as the document it
// holds, and the value tree of a long one costs far more than the conversion
// that needs it.
//
// The text is judged exactly as nlohmann's parser judges it: strict JSON,
// UTF-8 checked, a leading byte order mark skipped, numbers that overflow a
// double refused, any depth; of a repeated key the last one counts.
//
// Never fails beyond "none"; any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::project::tiptap {

struct OutlineParagraph {
    std::string id;
    std::string text;  // node_plain_text of the paragraph
    // The plain texts between its hard breaks, when hard breaks split it into
    // parts that are all non-blank.
    std::optional<std::vector<std::string>> segments;
    // The paragraph's whole node as it stands in the sidecar's text (a view into
    // the text given, valid while it lives).
    std::string_view node;
};

// The top-level nodes of "content" that are paragraphs with a string id, in
// order; none when the text is not JSON or not an object with a "content"
// array.
std::optional<std::vector<OutlineParagraph>> read_sidecar_outline(std::string_view json_text);

}  // namespace tolvane::project::tiptap
