/*
 * Filters out stills whose path would break a line-based list.
 */
#include "export_video/stills.hpp"

#include <fmt/format.h>

#include "infra/utf8.hpp"

namespace tolvane::export_::video {

// Tests the same lossy text that build_concat_list writes, so both see the same characters.
bool has_no_line_break(const std::filesystem::path& path) {
    return utf8::to_lossy(path.native()).find_first_of("\r\n") == std::string::npos;
}

void drop_stills_with_line_breaks(std::vector<StillSegment>& stills,
                                  std::vector<std::string>& notes) {
    // erase_if keeps the order of the rest and returns the number removed, which words the note.
    const auto dropped = std::erase_if(
        stills, [](const StillSegment& still) { return !has_no_line_break(still.path); });
    if (dropped == 0) return;
    notes.push_back(fmt::format("{} {} skipped: the image file's path contains a line break.",
                                dropped, dropped == 1 ? "still image was" : "still images were"));
}

}  // namespace tolvane::export_::video
