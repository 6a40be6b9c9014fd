/*
 * Copies the text outside reasoning sections in one forward pass, where `at` marks the end of what
 * has been handled.
 */
#include "local_llm/think_blocks.hpp"

#include <algorithm>

namespace tolvane::local_llm {
namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The result is an offset into the whole text, not from `from`, which must not exceed the text's
// size.
std::size_t find_tag(std::string_view text, std::string_view tag, std::size_t from) {
    const auto found =
        std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), tag.begin(),
                    tag.end(), [](char a, char b) { return lower(a) == lower(b); });
    return found == text.end() ? std::string_view::npos
                               : static_cast<std::size_t>(found - text.begin());
}

}  // namespace

std::string strip_think_blocks(std::string_view text) {
    if (text.size() < THINK_OPEN.size()) return std::string(text);
    std::string kept;
    kept.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = find_tag(text, THINK_OPEN, at);
        const std::size_t close = find_tag(text, THINK_CLOSE, at);
        // An opening tag counts only if no closing tag comes before it. "a<think>b</think>c" gives
        // "ac".
        if (open != std::string_view::npos && (close == std::string_view::npos || open < close)) {
            kept.append(text.substr(at, open - at));
            const std::size_t end = find_tag(text, THINK_CLOSE, open + THINK_OPEN.size());
            if (end == std::string_view::npos) break;
            at = end + THINK_CLOSE.size();
        } else if (close != std::string_view::npos) {
            // Only text since `at` is dropped; what is already in `kept` stays, so
            // "a<think>b</think>c</think>d" gives "ad".
            at = close + THINK_CLOSE.size();
        } else {
            kept.append(text.substr(at));
            break;
        }
    }
    return kept;
}

}  // namespace tolvane::local_llm
