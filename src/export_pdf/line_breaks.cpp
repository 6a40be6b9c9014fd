/*
 * Rewrites the line feeds of a text by splitting it into lines and choosing, for each gap between
 * two lines, one feed or two. The choice looks at the trimmed form of the lines on both sides, but
 * the lines themselves are copied with their spaces intact.
 */
#include "export_pdf/line_breaks.hpp"

#include <vector>

#include "infra/unicode_space.hpp"

namespace tolvane::export_::pdf {
namespace {

// Lines split at each line feed, one carriage return before it removed; a
// final line feed ends the last line instead of starting an empty one.
std::vector<std::string_view> split_lines(std::string_view text) {
    // "a\r\nb\n" gives "a" and "b", "a\n\n" gives "a" and an empty line, and an empty text gives
    // no lines. The views point into the text.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool has_feed = end != std::string_view::npos;
        if (!has_feed) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // A carriage return at the very end of the text, with no feed after it, stays part of the
        // line.
        if (has_feed && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Takes a trimmed line. Rules must match exactly, so "---" is one and "----" is plain prose,
// whereas the other marks need only begin the line.
bool is_block_line(std::string_view mark) {
    return mark.starts_with('#') || mark.starts_with('>') || mark.starts_with("```") ||
           mark.starts_with("~~~") || mark == "---" || mark == "***" || mark == "___";
}

bool is_image_line(std::string_view mark) {
    return mark.starts_with("<img ") || mark.starts_with("![");
}

bool keeps_single_feed(std::string_view mark) {
    return mark.empty() || is_block_line(mark) || is_image_line(mark);
}

}  // namespace

std::string normalize_line_breaks(std::string_view text) {
    const std::vector<std::string_view> lines = split_lines(text);
    std::string out;
    // Room for some doubled feeds; only a hint, as the string still grows when needed.
    out.reserve(text.size() + text.size() / 4);
    bool in_fence = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out.append(lines[i]);
        // The last line has no gap after it, and gets a feed only if the text ended with one.
        if (i + 1 == lines.size()) {
            if (text.ends_with('\n')) out.push_back('\n');
            break;
        }
        const std::string_view mark = trim_unicode_space(lines[i]);
        if (in_fence && mark.size() < 3) {
            out.push_back('\n');
            continue;
        }
        if (mark.starts_with("```")) {
            if (!in_fence) {
                in_fence = true;
                out.push_back('\n');
                continue;
            }
        } else if (mark.starts_with("~~~")) {
            in_fence = !in_fence;
            if (in_fence) {
                out.push_back('\n');
                continue;
            }
        }
        in_fence = false;
        const std::string_view next = trim_unicode_space(lines[i + 1]);
        // Two feeds need plain prose on both sides: "one\ntwo\n# H" becomes "one\n\ntwo\n# H". A
        // blank line already present keeps "one\n\ntwo" unchanged.
        out.append(keeps_single_feed(mark) || keeps_single_feed(next) ? "\n" : "\n\n");
    }
    return out;
}

}  // namespace tolvane::export_::pdf
