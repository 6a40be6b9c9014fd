#pragma once
// The two text rules that paragraph identity rests on. The editor applies the
// same rules, so both sides must agree bit for bit.

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace tolvane::project::tiptap {

// The text without leading and trailing trimmable characters: U+0009..U+000D,
// U+0020, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F,
// U+3000 and U+FEFF. U+0085 is not trimmable. A view into `text`.
std::string_view trim_text(std::string_view text);

// The plain text of a node: a "text" node gives its "text"; any other node the
// plain texts of its "content" joined without separator (a hard break adds
// nothing); anything else the empty text.
std::string node_plain_text(const nlohmann::json& node);

}  // namespace tolvane::project::tiptap
