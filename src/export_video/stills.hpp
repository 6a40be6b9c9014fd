#pragma once
// The stills of a video in playing order, and the removal of those whose
// path cannot stand in the encoder's concat list (a line break would end the
// list's line early). Cannot fail. Threads: any.

#include <filesystem>
#include <string>
#include <vector>

namespace tolvane::export_::video {

struct StillSegment {
    std::filesystem::path path;
    double hold_secs = 0;
};

// The path's text (invalid UTF-8 replaced) holds neither "\r" nor "\n".
bool has_no_line_break(const std::filesystem::path& path);

// Keeps the stills with no line break in their path, in order; a note tells
// how many were dropped, when any were.
void drop_stills_with_line_breaks(std::vector<StillSegment>& stills,
                                  std::vector<std::string>& notes);

}  // namespace tolvane::export_::video
