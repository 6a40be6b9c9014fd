#pragma once
// Turns the byte pieces of generated tokens into whole UTF-8 characters:
// bytes of a character split across tokens are held back until the token
// that completes them arrives, so a piece may come out empty.
//
// Errors: none; finish() turns what is left over into U+FFFD.
// Threads: one generation's thread.

#include <string>
#include <string_view>

namespace tolvane::local_llm {

class PieceDecoder {
public:
    // The complete characters that `bytes` finishes, in order.
    std::string push(std::string_view bytes);
    // What is still held back, as lossy text.
    std::string finish();

private:
    std::string m_pending;
};

}  // namespace tolvane::local_llm
