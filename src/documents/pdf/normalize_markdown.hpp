#pragma once
// Markdown put through a CommonMark parser and renderer (GitHub tables,
// strikethrough, autolinks and task lists), so that text which would read as
// accidental markup is escaped and the block structure is canonical: "-"
// bullets, no line wrapping.
//
// Errors: a plain text when the renderer gives nothing or its output is not
// valid UTF-8. Pure apart from the extensions' one-time registration; any
// thread.

#include <string>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::documents {

TextResult<std::string> normalize_markdown(std::string_view markdown);

}  // namespace tolvane::documents
