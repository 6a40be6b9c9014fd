/*
 * Turns screenplay text into a flat list of elements in one forward pass over its lines.
 * parse_fountain takes a title page first when the opening line starts one, then gives the
 * remaining line indices in order to BodyParser::handle, which tries its rules in a fixed order
 * and appends one element per line. Two things carry context from line to line: m_in_dialogue, set
 * by a cue and cleared by a blank line or by normal(), and the last element of the script, which
 * shows whether a blank came before. The body is appended to the script that already holds the
 * title page.
 */
#include "documents/fountain_parser.hpp"

#include <algorithm>
#include <array>

#include "documents/fountain_text.hpp"
#include "documents/text_lines.hpp"
#include "infra/ascii.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::documents::fountain {

namespace {

constexpr std::array<std::string_view, 10> TITLE_PAGE_KEYS{
    "Title",      "Credit",  "Author",    "Authors", "Source",
    "Draft date", "Contact", "Copyright", "Notes",   "Revision",
};

// The dot or space after a short form keeps ordinary words out: "INTO THE WOODS" starts with
// neither "INT." nor "INT ".
constexpr std::array<std::string_view, 10> SCENE_HEADING_PREFIXES{
    "INT./EXT", "INT/EXT", "EXT.", "EXT ", "INT.", "INT ", "EST.", "EST ", "I/E.", "I/E ",
};
// The length of "INT./EXT". A longer prefix added above needs a larger value here, or it could
// never match the shortened text it is compared with.
constexpr std::size_t LONGEST_SCENE_PREFIX = 8;

// Only a known key before the first colon counts, in any letter case, so a script opening on "FADE
// IN:" has no title page.
bool opens_title_page(std::string_view first_line) {
    const std::size_t colon = first_line.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view key = trim_unicode_space(first_line.substr(0, colon));
    return std::ranges::any_of(TITLE_PAGE_KEYS, [&](std::string_view known) {
        return ascii_equal_ignoring_case(key, known);
    });
}

// "INT. HOUSE #12#" gives the text "INT. HOUSE" and the number "12". With fewer than two "#" the
// line is kept whole.
SceneHeading scene_heading(std::string_view line) {
    const std::size_t last = line.rfind('#');
    // With "#" at position 0, last - 1 would wrap around and the search would find the same "#" as
    // its own partner.
    const std::size_t second_last = last == std::string_view::npos || last == 0
                                        ? std::string_view::npos
                                        : line.rfind('#', last - 1);
    if (second_last == std::string_view::npos) return {std::string(line), std::nullopt};
    SceneHeading heading{std::string(trim_unicode_space(line.substr(0, second_last))),
                         std::nullopt};
    const std::string_view number = line.substr(second_last + 1, last - second_last - 1);
    if (!number.empty()) heading.number = std::string(number);
    return heading;
}

// A cue ending in "^" is the second speaker of dual dialogue.
Character character_cue(std::string_view name) {
    Character cue;
    if (name.ends_with('^')) {
        cue.dual = true;
        // Trimmed again so that "BOB (V.O.) ^" ends in ")" and its extension is found.
        name = trim_unicode_space(name.substr(0, name.size() - 1));
    }
    cue.name = std::string(name);
    // The last parenthesis wins: "BOB (V.O.) (CONT'D)" has the extension "(CONT'D)", while the
    // name keeps both.
    const std::size_t open = name.rfind('(');
    if (!name.empty() && name.ends_with(')') && open != std::string_view::npos)
        cue.extension = std::string(name.substr(open));
    return cue;
}

// Holds references to the script and the lines, so both must outlive it.
class BodyParser {
public:
    BodyParser(FountainScript& script, const std::vector<std::string_view>& lines)
        : m_script(script), m_lines(lines) {}

    // The first matching rule wins. Page breaks, synopses, sections and notes are tested before
    // the dialogue state and so end a speech; forced marks and capitals inside a speech are plain
    // dialogue.
    void handle(std::size_t index) {
        const std::string_view raw = m_lines[index];
        const std::string_view trimmed = trim_unicode_space(raw);
        if (trimmed.empty()) {
            m_script.emplace_back(Blank{});
            m_in_dialogue = false;
            return;
        }
        if (trimmed.size() > 2 && trimmed.find_first_not_of('=') == std::string_view::npos) {
            normal(PageBreak{});
            return;
        }
        // "==" is too short for a page break and becomes a synopsis with the text "=". "=== Act"
        // is neither and goes on to the later rules.
        if (raw.starts_with('=') && !raw.starts_with("===")) {
            normal(Synopsis{std::string(trim_unicode_space(raw.substr(1)))});
            return;
        }
        if (raw.starts_with('#')) {
            // A line of nothing but "#" has no other character to find, so its size is the count.
            // Seven marks give level 6, and the seventh stays in the text.
            const std::size_t hashes = std::min<std::size_t>(
                raw.find_first_not_of('#') == std::string_view::npos ? raw.size()
                                                                     : raw.find_first_not_of('#'),
                6);
            normal(Section{static_cast<std::uint8_t>(hashes),
                           std::string(trim_unicode_space(raw.substr(hashes)))});
            return;
        }
        // The two marks cannot overlap, so the shortest match is "[[]]" and size() - 4 does not
        // wrap.
        if (trimmed.starts_with("[[") && trimmed.ends_with("]]")) {
            normal(Note{std::string(trimmed.substr(2, trimmed.size() - 4))});
            return;
        }
        // Appended without normal(), which would end the speech after one line.
        if (m_in_dialogue) {
            if (trimmed.starts_with('(') && trimmed.ends_with(')'))
                m_script.emplace_back(Parenthetical{std::string(trimmed)});
            else
                m_script.emplace_back(Dialogue{std::string(trimmed)});
            return;
        }
        // The line has a visible character here, so handle_forced may read its front.
        if (handle_forced(raw)) return;
        const bool after_blank = comes_after_blank();
        if (after_blank && starts_scene_heading(trimmed)) {
            normal(scene_heading(trimmed));
            return;
        }
        // Tested before the cue rule, which would otherwise take "CUT TO:" as a speaker when text
        // follows on the next line.
        if (after_blank && is_all_capitals(trimmed) && trimmed.ends_with("TO:")) {
            normal(Transition{std::string(trimmed)});
            return;
        }
        // A cue needs a letter: "2024" or "..." over a line is action.
        if (after_blank && is_all_capitals(trimmed) && has_letter(trimmed) &&
            index + 1 < m_lines.size() && !is_blank(m_lines[index + 1])) {
            m_script.emplace_back(character_cue(trimmed));
            m_in_dialogue = true;
            return;
        }
        // Action keeps the untrimmed line, indentation included.
        normal(Action{std::string(raw)});
    }

private:
    // False sends the line on to the ordinary rules, as for "...and then" or a line enclosed in
    // ">" and "<".
    bool handle_forced(std::string_view raw) {
        const std::string_view rest = raw.substr(1);
        switch (raw.front()) {
            case '.':
                if (rest.empty() || rest.front() == '.') return false;
                normal(scene_heading(trim_unicode_space(rest)));
                return true;
            case '@':
                // A forced cue needs no capitals, no blank line before it and no text after it.
                m_script.emplace_back(character_cue(trim_unicode_space(rest)));
                m_in_dialogue = true;
                return true;
            case '>':
                if (raw.ends_with('<')) return false;
                normal(Transition{std::string(trim_unicode_space(rest))});
                return true;
            case '!':
                normal(Action{std::string(rest)});
                return true;
            default:
                return false;
        }
    }

    static bool starts_scene_heading(std::string_view trimmed) {
        const std::string upper = upper_case_prefix(trimmed, LONGEST_SCENE_PREFIX);
        return std::ranges::any_of(SCENE_HEADING_PREFIXES, [&](std::string_view prefix) {
            return upper.starts_with(prefix);
        });
    }

    // The blank line that closes a title page counts as the blank before the
    // body's first line, so a script may open on a scene heading.
    bool comes_after_blank() const {
        return m_script.empty() || std::holds_alternative<Blank>(m_script.back()) ||
               std::holds_alternative<TitlePage>(m_script.back());
    }

    void normal(FountainElement element) {
        m_script.push_back(std::move(element));
        m_in_dialogue = false;
    }

    FountainScript& m_script;
    const std::vector<std::string_view>& m_lines;
    bool m_in_dialogue = false;
};

}  // namespace

FountainScript parse_fountain(std::string_view text) {
    const std::vector<std::string_view> lines = split_lines(text);
    FountainScript script;
    std::size_t index = 0;
    if (!lines.empty() && opens_title_page(lines.front())) {
        TitlePage page;
        for (; index < lines.size(); ++index) {
            const std::string_view line = lines[index];
            if (is_blank(line)) {
                ++index;  // the closing blank line leaves no element
                break;
            }
            const std::size_t colon = line.find(':');
            if (colon != std::string_view::npos) {
                page.entries.push_back({std::string(trim_unicode_space(line.substr(0, colon))),
                                        std::string(trim_unicode_space(line.substr(colon + 1)))});
            } else {
                // An entry exists by now: the first line holds a colon, or opens_title_page would
                // have refused it.
                page.entries.back().value += '\n';
                page.entries.back().value += trim_unicode_space(line);
            }
        }
        script.emplace_back(std::move(page));
    }
    BodyParser body(script, lines);
    // Goes on from where the title page stopped; if that took every line, nothing is left to do.
    for (; index < lines.size(); ++index) body.handle(index);
    return script;
}

}  // namespace tolvane::documents::fountain
