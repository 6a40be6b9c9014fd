/*
 * Walks from line feed to line feed; the lines are views into the given text, which must outlive
 * them.
 */
#include "documents/text_lines.hpp"

namespace tolvane::documents {

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // After "a\n" start equals the size, so no empty line follows.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (last) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace tolvane::documents
