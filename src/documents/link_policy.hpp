#pragma once
// Which link targets and image sources a converted document may carry. The
// editor renders them in the application's own webview, so a target that runs
// code or reaches outside the project must never get there.

#include <string_view>

namespace tolvane::project::tiptap {

// http, https and mailto targets and relative ones (no scheme). The scheme is
// read after dropping the characters a URL parser ignores (surrounding white
// space and control characters, tabs and line breaks anywhere) and compared
// without regard to case, so " JavaScript:" and "java\tscript:" are refused.
bool is_allowed_link_target(std::string_view target);

// A relative path inside the project: no scheme, not absolute, no ".."
// component, not empty.
bool is_project_image_source(std::string_view source);

}  // namespace tolvane::project::tiptap
