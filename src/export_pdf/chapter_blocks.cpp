/*
 * Cuts a chapter into the blocks it is laid out from, by finding image references and keeping the
 * text between them. Both patterns run over the whole text, and their hits are merged into one
 * list ordered by position. chapter_blocks then walks that list with a cursor, emitting the text
 * before each reference and then its image if the path passes the project check. References hold
 * views into the caller's text, while the blocks returned own their strings.
 */
#include "export_pdf/chapter_blocks.hpp"

#include <algorithm>
#include <system_error>

#include "infra/regex.hpp"
#include "infra/unicode_space.hpp"
#include "infra/utf8.hpp"

namespace tolvane::export_::pdf {
namespace {

namespace fs = std::filesystem;

// One hit as byte offsets, end being one past the last byte. The source is a view into the
// searched text, so a Reference must not outlive that text.
struct Reference {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string_view source;
};

// (*UCP): \s is any Unicode white space, as the prose around references may hold.
const regex::Regex& html_image() {
    static const auto pattern =
        regex::Regex::compile_constant(R"re((*UCP)<img\s+[^>]*src\s*=\s*"([^"]+)"[^>]*/?\s*>)re");
    return pattern;
}

const regex::Regex& markdown_image() {
    static const auto pattern = regex::Regex::compile_constant(R"re(!\[[^\]]*\]\(([^)]+)\))re");
    return pattern;
}

void find_all(const regex::Regex& pattern, std::string_view text, std::vector<Reference>& out) {
    // The next search starts at the end of the last match and at least one byte past its
    // beginning, so the loop would move on even after an empty match.
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto match = pattern.find(text, start);
        if (!match) break;
        out.push_back({match->begin(), match->end(), match->group(1)});
        start = std::max(match->end(), match->begin() + 1);
    }
}

// HTML references first, then markdown ones, by start; an overlapping later one is dropped.
std::vector<Reference> image_references(std::string_view text) {
    std::vector<Reference> found;
    find_all(html_image(), text, found);
    find_all(markdown_image(), text, found);
    std::ranges::stable_sort(found, {}, &Reference::begin);
    std::vector<Reference> kept;
    for (const Reference& reference : found) {
        // Touching references are both kept, since a begin equal to the last end passes. In <img
        // alt="![a](b)" src="c.png"> the tag spans 0 to 31 and the markdown reference begins at
        // 10, so only the tag stays.
        if (kept.empty() || reference.begin >= kept.back().end) kept.push_back(reference);
    }
    return kept;
}

// A stretch of nothing but white space adds no block, so images parted only by blank lines become
// neighbours.
void append_text(std::vector<ChapterBlock>& blocks, std::string_view stretch) {
    const std::string_view trimmed = trim_unicode_space(stretch);
    if (!trimmed.empty()) blocks.push_back({ChapterBlock::Kind::Text, std::string(trimmed)});
}

// The joined path is not normalised: "../a.png" in /p/ch stays /p/ch/../a.png. Resolving happens
// only for the containment check.
std::string resolve_source(std::string_view source, const fs::path& folder) {
    if (source.starts_with('/')) return std::string(source);
    return utf8::to_lossy((folder / fs::path(source)).native());
}

// Both sides resolved (links and ".." of the part that exists) before they are
// compared, so a link inside the project that leads out counts as outside.
bool inside_project(const fs::path& path, const fs::path& project) {
    std::error_code error;
    // The weak form accepts a path whose last parts do not exist, so a missing image gets through
    // here and is turned away by the existence test instead.
    const fs::path root = fs::weakly_canonical(project, error);
    if (error) return false;
    const fs::path resolved = fs::weakly_canonical(path, error);
    if (error) return false;
    // Whole path components are compared, not string prefixes. With root /p, /p/a/b.png gives
    // a/b.png and is inside, while /p2/b.png gives ../p2/b.png and is outside. The empty result,
    // for paths with no relation, has to be ruled out before its first component is read.
    const fs::path relative = resolved.lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

bool is_usable_image(const fs::path& path, const fs::path& project) {
    std::error_code error;
    return inside_project(path, project) && fs::exists(fs::status(path, error));
}

}  // namespace

std::vector<ChapterBlock> chapter_blocks(std::string_view text, const fs::path& folder,
                                         const fs::path& project) {
    std::vector<ChapterBlock> blocks;
    std::size_t position = 0;
    for (const Reference& reference : image_references(text)) {
        append_text(blocks, text.substr(position, reference.begin - position));
        std::string path = resolve_source(reference.source, folder);
        if (is_usable_image(path, project)) {
            blocks.push_back({ChapterBlock::Kind::Image, std::move(path)});
        }
        // The cursor passes the reference even when its image was refused, so "A ![x](no.png) B"
        // with no such file gives two text blocks, "A" and "B".
        position = reference.end;
    }
    append_text(blocks, text.substr(position));
    // Callers can rely on at least one block: an empty chapter gives one text block with an empty
    // value.
    if (blocks.empty()) {
        blocks.push_back({ChapterBlock::Kind::Text, std::string(trim_unicode_space(text))});
    }
    return blocks;
}

}  // namespace tolvane::export_::pdf
