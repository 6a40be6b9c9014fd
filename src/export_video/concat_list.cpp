/*
 * Turns the stills, in order, into the text of a concat list, one quoted path line and one
 * duration line per still.
 */
#include "export_video/concat_list.hpp"

#include <fmt/format.h>

#include "infra/utf8.hpp"

namespace tolvane::export_::video {
namespace {

std::string file_line(const StillSegment& still) {
    std::string line = "file '";
    for (const char c : utf8::to_lossy(still.path.native())) {
        if (c == '\'') {
            // Closes the quote, writes an escaped apostrophe and reopens it: it's.png becomes
            // 'it'\''s.png'.
            line += "'\\''";
        } else {
            line += c;
        }
    }
    line += "'\n";
    return line;
}

}  // namespace

std::string build_concat_list(std::span<const StillSegment> stills) {
    std::string list;
    for (const StillSegment& still : stills) {
        list += file_line(still);
        list += fmt::format("duration {:.6f}\n", still.hold_secs);
    }
    // back() on an empty span is undefined, so no stills gives an empty list.
    if (!stills.empty()) list += file_line(stills.back());
    return list;
}

}  // namespace tolvane::export_::video
