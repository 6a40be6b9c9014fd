#pragma once
// Cutting a chapter's normalised text into text blocks and the image blocks
// of its image references (HTML <img> tags with a double-quoted src, and
// markdown ![alt](path) references). Reads only file metadata; any thread.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::export_::pdf {

struct ChapterBlock {
    enum class Kind { Text, Image };
    Kind kind = Kind::Text;
    // The trimmed text of a text block; the path of an image block.
    std::string value;
    bool operator==(const ChapterBlock&) const = default;
};

// The blocks in reading order, never none: a text without any gives one text
// block with the whole text trimmed, possibly empty. A reference's source is
// taken as written: one beginning with "/" as it is, any other joined to
// `folder` (the document's). A reference is dropped with its markup when its
// path, links and ".." resolved, lies outside `project`, or has no readable
// metadata: the manifest never points the renderer outside the project.
std::vector<ChapterBlock> chapter_blocks(std::string_view text, const std::filesystem::path& folder,
                                         const std::filesystem::path& project);

}  // namespace tolvane::export_::pdf
