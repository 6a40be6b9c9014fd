// The screenplay entry point: every element is rendered back to one line of
// Fountain-like text, and scene headings and sections open headings.

#include "knowledge/chunker.hpp"

#include <variant>

#include "documents/fountain_parser.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::knowledge {
namespace {

namespace fountain = documents::fountain;

// Below the six section levels, so that any section closes the open scene.
constexpr int SCENE_HEADING_LEVEL = 7;

// Turns one parsed element into its text through std::visit, which needs an overload for every
// kind of element: a new kind without one fails to compile. No overload ends its text with a line
// feed, as chunk_fountain adds that.
struct RenderLine {
    std::string operator()(const fountain::TitlePage& page) const {
        std::string line;
        // One "key: value" line per entry, so a page with two entries gives two lines in a single
        // string. A page without entries gives an empty string.
        for (const fountain::TitleEntry& entry : page.entries) {
            if (!line.empty()) line += '\n';
            line += entry.key + ": " + entry.value;
        }
        return line;
    }
    // A scene "INT. HOUSE - DAY" numbered 12 becomes "INT. HOUSE - DAY #12#".
    std::string operator()(const fountain::SceneHeading& scene) const {
        return scene.number ? scene.text + " #" + *scene.number + "#" : scene.text;
    }
    std::string operator()(const fountain::Action& action) const { return action.text; }
    std::string operator()(const fountain::Character& cue) const {
        return cue.dual ? cue.name + "^" : cue.name;
    }
    std::string operator()(const fountain::Dialogue& dialogue) const { return dialogue.text; }
    std::string operator()(const fountain::Parenthetical& aside) const { return aside.text; }
    std::string operator()(const fountain::Transition& transition) const { return transition.text; }
    std::string operator()(const fountain::PageBreak&) const { return "==="; }
    std::string operator()(const fountain::Section& section) const {
        // Parentheses choose the repeat constructor: level 2 and "Arrival" give "## Arrival".
        // Braces would make a string of two characters instead.
        return std::string(section.level, '#') + " " + section.text;
    }
    std::string operator()(const fountain::Synopsis& synopsis) const {
        return "= " + synopsis.text;
    }
    std::string operator()(const fountain::Note& note) const { return "[[" + note.text + "]]"; }
    // Empty, yet the caller's line feed still follows, so a blank element keeps its neighbours
    // apart and counts one byte in the offsets.
    std::string operator()(const fountain::Blank&) const { return {}; }
};

// The trail names the scene without its number, which is bookkeeping, not content.
std::optional<HeadingEntry> opened_heading(const fountain::FountainElement& element) {
    // At level 7 a scene replaces the scene before it but stays under the open sections, as in
    // "Act One > INT. HOUSE - DAY".
    if (const auto* scene = std::get_if<fountain::SceneHeading>(&element))
        return HeadingEntry{.level = SCENE_HEADING_LEVEL, .title = scene->text};
    if (const auto* section = std::get_if<fountain::Section>(&element))
        return HeadingEntry{.level = section->level, .title = section->text};
    return std::nullopt;
}

}  // namespace

std::vector<DocChunk> chunk_fountain(std::string_view text) {
    if (trim_unicode_space(text).empty()) return {};
    std::vector<DocSection> sections;
    HeadingStack stack;
    DocSection current;
    // Counts bytes of the rendered lines, each followed by one line feed.
    std::uint64_t offset = 0;
    // Stores a trimmed copy of the section collected so far and skips one that is only white
    // space. It leaves current as it was, so the caller must start a new one.
    const auto close_section = [&] {
        const std::string_view trimmed = trim_unicode_space(current.text);
        if (trimmed.empty()) return;
        sections.push_back({.text = std::string(trimmed),
                            .heading_context = current.heading_context,
                            .start_offset = current.start_offset});
    };
    for (const fountain::FountainElement& element : fountain::parse_fountain(text)) {
        const std::string line = std::visit(RenderLine{}, element);
        if (std::optional<HeadingEntry> heading = opened_heading(element)) {
            // The old section must be closed first, with the trail it was opened under. The offset
            // hasn't yet counted this line, so the new section starts at its own heading: after "#
            // Act One" and its line feed, a scene that follows directly starts at 10.
            close_section();
            open_heading(stack, heading->level, std::move(heading->title));
            current = {.text = {}, .heading_context = heading_trail(stack), .start_offset = offset};
        }
        // The heading's line is part of its section's text too, so its words, and a scene's
        // number, are embedded with the body.
        current.text += line;
        current.text += '\n';
        offset += line.size() + 1;
    }
    // No heading follows the last section, so it is closed here. A screenplay without headings
    // becomes one section with no trail.
    close_section();
    return chunks_from_sections(std::move(sections));
}

}  // namespace tolvane::knowledge
