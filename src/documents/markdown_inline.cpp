#include "documents/markdown_inline.hpp"

#include <charconv>
#include <optional>
#include <vector>

#include "documents/code_points.hpp"
#include "documents/link_policy.hpp"
#include "infra/regex.hpp"
#include "infra/utf8.hpp"

namespace tolvane::project::tiptap {

namespace {

using regex::Match;
using regex::Regex;

constexpr char PLACEHOLDER = '\0';

void replace_every(std::string& text, std::string_view from, std::string_view to) {
    if (text.find(from) == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, copied)) {
        out.append(text, copied, at - copied);
        out.append(to);
        copied = at + from.size();
    }
    out.append(text, copied);
    text = std::move(out);
}

const Regex& underline_pattern() {
    static const Regex regex = Regex::compile_constant("&lt;u&gt;(.+?)&lt;/u&gt;");
    return regex;
}
const Regex& image_pattern() {
    static const Regex regex = Regex::compile_constant(R"(!\[([^\]]*)\]\(([^)]+)\))");
    return regex;
}
const Regex& link_pattern() {
    static const Regex regex = Regex::compile_constant(R"(\[([^\]]+)\]\(([^)]+)\))");
    return regex;
}

// The emphasis passes, in order. Each wraps group 1 of every match of
// `M(.+?)M` for its literal marker M (`` `([^`]+)` `` for code) in its tags,
// written out by hand since they run on every line of a document.
enum class Inner { AnyButLineFeed, AnyButMarker };

struct TagPass {
    std::string_view marker;
    Inner inner;
    std::string_view open;
    std::string_view close;
};

constexpr TagPass EMPHASIS_PASSES[] = {
    {"**", Inner::AnyButLineFeed, "<strong>", "</strong>"},
    {"__", Inner::AnyButLineFeed, "<strong>", "</strong>"},
    {"*", Inner::AnyButLineFeed, "<em>", "</em>"},
    {"_", Inner::AnyButLineFeed, "<em>", "</em>"},
    {"~~", Inner::AnyButLineFeed, "<s>", "</s>"},
    {"`", Inner::AnyButMarker, "<code>", "</code>"},
    {"==", Inner::AnyButLineFeed, "<mark>", "</mark>"},
};

// The length of the character a valid UTF-8 lead byte starts.
std::size_t character_length(char lead) {
    const auto byte = static_cast<unsigned char>(lead);
    return byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
}

// Matches go left to right without overlapping: from the leftmost marker,
// the nearest closing marker at least one character on (with no line feed
// between, or for code simply the next one). Markers are ASCII, so in valid
// UTF-8 every one found stands on a character boundary.
void apply_tag_pass(std::string& text, const TagPass& pass) {
    const std::string_view view = text;
    std::size_t start = view.find(pass.marker);
    std::string out;
    std::size_t copied = 0;
    while (start != std::string_view::npos) {
        const std::size_t inner = start + pass.marker.size();
        if (inner >= view.size()) break;
        std::size_t end = 0;
        if (pass.inner == Inner::AnyButMarker) {
            end = view.find(pass.marker, inner);
            if (end == std::string_view::npos) break;
            if (end == inner) {
                start = end;
                continue;
            }
        } else {
            // No later start can find a closing marker if this one finds none.
            end = view.find(pass.marker, inner + character_length(view[inner]));
            if (end == std::string_view::npos) break;
            if (view.substr(inner, end - inner).find('\n') != std::string_view::npos) {
                start = view.find(pass.marker, start + 1);
                continue;
            }
        }
        out.append(view.substr(copied, start - copied));
        out.append(pass.open);
        out.append(view.substr(inner, end - inner));
        out.append(pass.close);
        copied = end + pass.marker.size();
        start = view.find(pass.marker, copied);
    }
    if (copied == 0) return;
    out.append(view.substr(copied));
    text = std::move(out);
}

void append_placeholder(std::string& out, std::size_t index) {
    out += PLACEHOLDER;
    out += std::to_string(index);
    out += PLACEHOLDER;
}

// Copies text with its placeholders expanded, without unescaping.
std::string expand_placeholders(std::string_view text, std::span<const std::string> saved) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t mark = text.find(PLACEHOLDER, at);
        if (mark == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, mark - at));
        const std::size_t partner = text.find(PLACEHOLDER, mark + 1);
        if (partner == std::string_view::npos) {
            out.append(text.substr(mark + 1));  // a lone placeholder mark is dropped
            break;
        }
        const std::string_view digits = text.substr(mark + 1, partner - mark - 1);
        std::size_t index = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), index);
        if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty() &&
            index < saved.size())
            out.append(saved[index]);
        at = partner + 1;
    }
    return out;
}

// The mark tags that the passes write, and the mark each one opens.
struct Tag {
    std::string_view open;
    std::string_view close;
    MarkType mark;
};
constexpr Tag TAGS[] = {
    {"<strong>", "</strong>", MarkType::Bold}, {"<em>", "</em>", MarkType::Italic},
    {"<code>", "</code>", MarkType::Code},     {"<mark>", "</mark>", MarkType::Highlight},
    {"<s>", "</s>", MarkType::Strike},         {"<u>", "</u>", MarkType::Underline},
};
constexpr std::string_view LINK_OPEN = "<a href=\"";
constexpr std::string_view LINK_OPEN_END = "\">";
constexpr std::string_view LINK_CLOSE = "</a>";

struct OpenMark {
    MarkType type;
    std::optional<Mark> mark;  // none: a refused link, whose text stays plain
};

class TagScanner {
public:
    explicit TagScanner(std::span<const std::string> saved) : m_saved(saved) {}

    InlineContent scan(std::string_view text) {
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t tag = text.find('<', at);
            if (tag == std::string_view::npos) {
                m_buffer.append(text.substr(at));
                break;
            }
            m_buffer.append(text.substr(at, tag - at));
            at = tag + take_tag(text.substr(tag));
        }
        flush();
        return std::move(m_output);
    }

private:
    // Handles the tag at the start of `rest`; returns how many bytes it used.
    std::size_t take_tag(std::string_view rest) {
        for (const Tag& tag : TAGS) {
            if (rest.starts_with(tag.open)) {
                flush();
                m_stack.push_back({tag.mark, Mark{tag.mark, {}}});
                return tag.open.size();
            }
            if (rest.starts_with(tag.close)) return close(tag.mark, tag.close);
        }
        if (rest.starts_with(LINK_CLOSE)) return close(MarkType::Link, LINK_CLOSE);
        if (rest.starts_with(LINK_OPEN)) {
            const std::size_t end = rest.find(LINK_OPEN_END, LINK_OPEN.size());
            if (end != std::string_view::npos) {
                std::string target = restore_inline_text(
                    rest.substr(LINK_OPEN.size(), end - LINK_OPEN.size()), m_saved);
                flush();
                if (is_allowed_link_target(target))
                    m_stack.push_back({MarkType::Link, Mark{MarkType::Link, std::move(target)}});
                else
                    m_stack.push_back({MarkType::Link, std::nullopt});
                return end + LINK_OPEN_END.size();
            }
        }
        m_buffer += '<';
        return 1;
    }

    std::size_t close(MarkType type, std::string_view tag) {
        for (auto entry = m_stack.rbegin(); entry != m_stack.rend(); ++entry) {
            if (entry->type != type) continue;
            flush();
            m_stack.erase(std::next(entry).base());
            return tag.size();
        }
        m_buffer.append(tag);
        return tag.size();
    }

    void flush() {
        if (m_buffer.empty()) return;
        InlineNode node{restore_inline_text(m_buffer, m_saved), {}};
        m_buffer.clear();
        if (node.text.empty()) return;
        for (const OpenMark& open : m_stack)
            if (open.mark) node.marks.push_back(*open.mark);
        m_output.push_back(std::move(node));
    }

    std::span<const std::string> m_saved;
    std::string m_buffer;
    std::vector<OpenMark> m_stack;
    InlineContent m_output;
};

}  // namespace

std::string restore_inline_text(std::string_view text, std::span<const std::string> saved) {
    std::string out = expand_placeholders(text, saved);
    replace_every(out, "&lt;", "<");
    replace_every(out, "&gt;", ">");
    return out;
}

InlineContent inline_to_tiptap(std::string_view line) {
    if (line.empty()) return {};
    std::string text;
    text.reserve(line.size());
    for (const char c : line) {
        if (c == PLACEHOLDER) continue;
        if (c == '<')
            text += "&lt;";
        else if (c == '>')
            text += "&gt;";
        else
            text += c;
    }

    // Image syntax and link targets are shielded behind placeholders, so that
    // no later pass can rewrite them.
    std::vector<std::string> saved;
    if (text.find("&lt;u&gt;") != std::string::npos)
        text = underline_pattern().replace_all(text, [](const Match& match, std::string& out) {
            out += "<u>";
            out.append(match.group(1));
            out += "</u>";
        });
    if (text.find("![") != std::string::npos)
        text = image_pattern().replace_all(text, [&](const Match& match, std::string& out) {
            saved.emplace_back(match.whole());
            append_placeholder(out, saved.size() - 1);
        });
    if (text.find("](") != std::string::npos)
        text = link_pattern().replace_all(text, [&](const Match& match, std::string& out) {
            // The underline pass is the only one before this; undo it inside
            // the target so the target reads exactly as written.
            std::string target = expand_placeholders(match.group(2), saved);
            replace_every(target, "<u>", "&lt;u&gt;");
            replace_every(target, "</u>", "&lt;/u&gt;");
            saved.push_back(std::move(target));
            out += LINK_OPEN;
            append_placeholder(out, saved.size() - 1);
            out += LINK_OPEN_END;
            out.append(match.group(1));
            out += LINK_CLOSE;
        });
    // Text that is not valid UTF-8 matches no pattern, as with the passes above.
    if (utf8::is_valid(text))
        for (const TagPass& pass : EMPHASIS_PASSES) apply_tag_pass(text, pass);

    return TagScanner(saved).scan(text);
}

Paragraph paragraph_from_markdown(std::string_view text) {
    return {inline_to_tiptap(text)};
}

}  // namespace tolvane::project::tiptap
