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
// `folder`; a reference whose path has no readable metadata is dropped with
// its markup.
std::vector<ChapterBlock> chapter_blocks(std::string_view text,
                                         const std::filesystem::path& folder);

}  // namespace tolvane::export_::pdf
