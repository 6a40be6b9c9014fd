#pragma once
// The paragraph text hash by which narration tells a changed paragraph.

#include <string>
#include <string_view>

namespace tolvane::project::tiptap {

// The first 4 bytes of SHA-256 over trim_text(text), as 8 lowercase hex
// digits: "abc" and "  abc\n" both give "ba7816bf". Never fails; any thread.
std::string paragraph_text_hash(std::string_view text);

}  // namespace tolvane::project::tiptap
