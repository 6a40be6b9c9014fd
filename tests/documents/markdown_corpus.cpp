/*
 * Builds random markdown from a seed and makes edited versions of it. Text grows from words to
 * inline pieces to blocks, with append_block adding whole lines to a vector that join_lines turns
 * into the final string. The choices come from one SeededRandom passed by reference through the
 * helpers, so an added, removed or reordered draw, or a changed choice list, shifts what follows
 * and with it the digests recorded in the golden test. edit_markdown uses the same helpers on a
 * document split back into lines.
 */
#include "markdown_corpus.hpp"

#include <array>
#include <vector>

#include "documents/text_lines.hpp"

namespace tolvane::testing {

namespace {

// Takes one draw and maps it to an index by modulo, so an entry listed twice comes up twice as
// often and an empty array is not allowed.
template <std::size_t N>
std::string_view pick(SeededRandom& random, const std::array<std::string_view, N>& choices) {
    return choices[random.below(N)];
}

constexpr auto WORDS = std::to_array<std::string_view>({
    "the",
    "harbour",
    "lamp",
    "night",
    "she",
    "walked",
    "slowly",
    "tide",
    "stones",
    "gulls",
    "boats",
    "letter",
    "and",
    "of",
    "caf\u00E9",
    "nai\u0308ve",
    "\u65E5\u672C\u8A9E",
    "\u0645\u0631\u062D\u0628\u0627",
    "\U0001F30A",
    "\U0001F469\u200D\U0001F469\u200D\U0001F467",
    "\U0001F1F3\U0001F1F4",
    "snake_case_name",
    "2*3*4",
    "a_b",
    "x**y",
    "~tilde",
    "==",
    "a<b",
    "c>d",
    "&lt;",
    "&gt;",
    "\\*",
    "\\|",
    "|",
    "word\u00A0joined",
    "\u200Bzero",
    "\u3000wide",
    "tab\there",
    "#tag",
    "1.",
});

// Some entries leave a parenthesis open, and append_inline_piece writes the closing one:
// "javascript:alert(1" ends up as (javascript:alert(1) in the document.
constexpr auto LINK_TARGETS = std::to_array<std::string_view>({
    "https://example.com/a_b_c",
    "notes/chapter_1.md",
    "mailto:writer@example.com",
    "javascript:alert(1",
    " JavaScript:void(0",
    "java\tscript:x",
    "HTTP://EXAMPLE.COM/**x**",
    "notes/<u>u</u>.md",
    "#section",
    "data:text/html,x",
    "../outside.md",
    "https://e.com/~~s~~/`c`",
});

constexpr auto IMAGE_SOURCES = std::to_array<std::string_view>({
    "assets/images/still.png",
    "still.png",
    "../up.png",
    "/abs.png",
    "https://example.com/x.png",
    "a\\b.png",
    " assets/spaced.png ",
    "data:image/png,x",
});

// The explicit length 8 keeps the U+0000 and what follows it; built from the bare literal, the
// view would end at "nul". The last three entries are not valid UTF-8 on their own: one holds
// bytes that never occur in it, two are sequences cut short.
constexpr auto ODD_PIECES = std::to_array<std::string_view>({
    "<b>bold html</b>",
    "<a href=\"x\">raw link</a>",
    "<u>",
    "</u>",
    "</em>",
    "<strong>",
    std::string_view("nul\0byte", 8),
    "\xFF\xFE",
    "\xC3",
    "\xE2\x82",
});

void append_words(SeededRandom& random, std::string& out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!out.empty() && !out.ends_with(' ')) out += ' ';
        out += pick(random, WORDS);
    }
}

// One inline piece: words, a mark, a link, an image or something odd.
void append_inline_piece(SeededRandom& random, std::string& out) {
    // About one piece in five is set straight against the text before it, which puts marks inside
    // words. The chance is drawn only when there is text without a trailing space, so the number
    // of draws depends on what has been written so far.
    if (!out.empty() && !out.ends_with(' ') && random.chance(80)) out += ' ';
    std::string words;
    // Drawn before the kind of piece is known, so a piece taken from ODD_PIECES, which uses no
    // words, has still consumed these draws.
    append_words(random, words, 1 + random.below(3));
    switch (random.below(18)) {
        case 0:
            out += "**" + words + "**";
            break;
        case 1:
            out += "__" + words + "__";
            break;
        case 2:
            out += "*" + words + "*";
            break;
        case 3:
            out += "_" + words + "_";
            break;
        case 4:
            out += "~~" + words + "~~";
            break;
        case 5:
            out += "`" + words + "`";
            break;
        case 6:
            out += "==" + words + "==";
            break;
        case 7:
            out += "<u>" + words + "</u>";
            break;
        case 8:
            out += "**" + words + " *" + words + "* " + words + "**";
            break;
        case 9:
            out += random.chance(50) ? "**" + words : words + "_";
            break;
        case 10:
        case 11:
            out += "[" + words + "](";
            out += pick(random, LINK_TARGETS);
            out += ")";
            break;
        case 12:
            out += "![" + words + "](";
            out += pick(random, IMAGE_SOURCES);
            out += ")";
            break;
        // No target and no closing parenthesis, so whatever the next piece writes lands in the
        // target's place.
        case 13:
            out += "[" + words + "](";
            break;
        case 14:
            out += pick(random, ODD_PIECES);
            break;
        default:
            out += words;
            break;
    }
}

std::string inline_text(SeededRandom& random, std::size_t pieces) {
    std::string out;
    for (std::size_t i = 0; i < pieces; ++i) append_inline_piece(random, out);
    return out;
}

std::string short_text(SeededRandom& random) {
    return inline_text(random, 1 + random.below(4));
}

// `columns` is the number of cells written, not of pipes: the outer pipes come and go, cells may
// be empty, and the words may hold a bare "|" that splits a cell further. About one cell in ten
// also gets an escaped pipe, which split_table_row keeps inside its cell.
std::string table_row(SeededRandom& random, std::size_t columns) {
    std::string row = random.chance(80) ? "|" : "";
    for (std::size_t c = 0; c < columns; ++c) {
        row += ' ';
        if (random.chance(85)) row += short_text(random);
        row += random.chance(10) ? " \\| escaped " : " ";
        if (c + 1 < columns || random.chance(70)) row += '|';
    }
    return row;
}

std::string delimiter_row(SeededRandom& random, std::size_t columns) {
    static constexpr auto CELLS =
        std::to_array<std::string_view>({"---", ":-:", "--:", ":--", "-", " --- "});
    std::string row = "|";
    for (std::size_t c = 0; c < columns; ++c) {
        row += random.chance(97) ? pick(random, CELLS) : "-x-";
        row += '|';
    }
    return row;
}

// Appends one block (one or more lines) to `lines`.
void append_block(SeededRandom& random, std::vector<std::string>& lines) {
    static constexpr auto HEADING_MARKS = std::to_array<std::string_view>(
        {"#", "##", "###", "####", "#####", "######", "#######", "#"});
    static constexpr auto RULES = std::to_array<std::string_view>(
        {"---", "___", "***", "-----", "  ---  ", "- - -", "--", "**_", "\u00A0***"});
    static constexpr auto BULLETS = std::to_array<std::string_view>(
        {"- ", "* ", "-\t", "+ ", "-", "  - ", "    * ", "-\u00A0"});
    static constexpr auto TASKS = std::to_array<std::string_view>(
        {"- [ ] ", "* [x] ", "- [X] ", "- [] ", "-  [ ]  ", "- [y] "});
    static constexpr auto ORDERED =
        std::to_array<std::string_view>({"1. ", "12. ", "3.\t", "1) ", "  2. ", "7."});
    static constexpr auto QUOTES =
        std::to_array<std::string_view>({"> ", ">", ">   ", ">>", "  > ", ">\u3000"});
    static constexpr auto FENCES = std::to_array<std::string_view>(
        {"```", "```python", "```  js  extra", "````", "```\u00A0text", "``` ", "```c++"});
    static constexpr auto BLANKS =
        std::to_array<std::string_view>({"", "", "  \t", "\u00A0", "\uFEFF"});

    switch (random.below(20)) {
        case 0:
        case 1: {
            std::string line(pick(random, HEADING_MARKS));
            line += random.chance(90) ? " " : "";
            lines.push_back(line + short_text(random));
            break;
        }
        case 2:
            lines.emplace_back(pick(random, RULES));
            break;
        case 3:
        case 4: {
            const std::size_t items = 1 + random.below(5);
            for (std::size_t i = 0; i < items; ++i) {
                std::string line(random.chance(30) ? pick(random, TASKS) : pick(random, BULLETS));
                lines.push_back(line + short_text(random));
            }
            break;
        }
        case 5: {
            const std::size_t items = 1 + random.below(4);
            for (std::size_t i = 0; i < items; ++i)
                lines.push_back(std::string(pick(random, ORDERED)) + short_text(random));
            break;
        }
        case 6: {
            std::string line(pick(random, QUOTES));
            if (random.chance(80)) line += short_text(random);
            lines.push_back(line);
            break;
        }
        case 7: {
            lines.emplace_back(pick(random, FENCES));
            const std::size_t code_lines = random.below(4);
            for (std::size_t i = 0; i < code_lines; ++i)
                lines.push_back(random.chance(30) ? "# not a heading **kept**"
                                                  : short_text(random));
            // A closing line is written every time, with trailing spaces about once in ten, so a
            // block from here always has both an opening and a closing line.
            lines.emplace_back(random.chance(90) ? "```" : "```   ");
            break;
        }
        case 8: {
            const std::size_t columns = 1 + random.below(4);
            lines.push_back(table_row(random, columns));
            lines.push_back(random.chance(90) ? delimiter_row(random, columns) : "a - b");
            const std::size_t rows = random.below(4);
            for (std::size_t r = 0; r < rows; ++r) {
                // Body rows run from one column short to two over. `columns` is at least 1, so the
                // unsigned sum cannot wrap: 1 + 0 - 1 asks for a row without cells, which
                // table_row returns as "|" or an empty string.
                const std::size_t wider = random.below(3);
                const std::size_t narrower = random.below(2);
                lines.push_back(table_row(random, columns + wider - narrower));
            }
            break;
        }
        case 9: {
            std::string line = random.chance(20) ? "  " : "";
            line += "![" + inline_text(random, 1) + "](";
            line += pick(random, IMAGE_SOURCES);
            line += random.chance(20) ? ") " : ")";
            lines.push_back(line);
            break;
        }
        case 10:
            lines.emplace_back(pick(random, BLANKS));
            break;
        case 11:
            lines.push_back(inline_text(random, 20 + random.below(40)));
            break;
        default:
            lines.push_back(inline_text(random, 2 + random.below(8)));
            break;
    }
    // Without this blank line, in about 60 blocks of 100, the next block follows directly and the
    // two may run together.
    if (random.chance(40)) lines.emplace_back("");
}

std::string join_lines(SeededRandom& random, const std::vector<std::string>& lines) {
    const bool crlf = random.chance(25);
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        // The draw is made only for the last line, which goes without a line end about 30 times in
        // 100.
        if (i + 1 < lines.size() || random.chance(70)) text += crlf ? "\r\n" : "\n";
    }
    return text;
}

}  // namespace

// The state only advances by a fixed step, and the mixing works on a copy; unsigned arithmetic
// wraps modulo 2^64 by definition. The constants and shifts must stay as they are, or the seeded
// documents and ids change.
std::uint64_t SeededRandom::next() {
    m_state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// One draw a byte, of which the low eight bits are kept, so how a caller splits its requests makes
// no difference: two fills of 8 bytes yield the same as one of 16.
void SeededIdSource::fill(std::span<unsigned char> bytes) {
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(m_random.next());
}

// Blocks are never cut, so the result may run past `lines`. With 0 the loop adds nothing, and the
// text is empty unless the open fence is drawn.
std::string generate_markdown(std::uint64_t seed, std::size_t lines) {
    SeededRandom random(seed);
    std::vector<std::string> out;
    while (out.size() < lines) append_block(random, out);
    // A fence left open runs to the end, so only the last block may be one.
    if (random.chance(30)) {
        out.emplace_back("```");
        out.push_back(short_text(random));
    }
    return join_lines(random, out);
}

// The seed starts a stream of its own. The line end is drawn anew as well, so an LF document may
// come back with CRLF.
std::string edit_markdown(std::string_view markdown, std::uint64_t seed) {
    SeededRandom random(seed);
    std::vector<std::string> lines;
    for (const std::string_view line : documents::split_lines(markdown)) lines.emplace_back(line);
    std::vector<std::string> edited;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Fences stay as they are: one edited away would turn the rest of the
        // document inside out.
        if (lines[i].starts_with("```")) {
            edited.push_back(lines[i]);
            continue;
        }
        // Outcomes 5 to 29 copy the line, so about 5 draws in 6 change nothing.
        switch (random.below(30)) {
            case 0:
                break;  // removed
            case 1:
                edited.push_back(lines[i]);
                edited.push_back(lines[i]);
                break;
            case 2:
                edited.push_back(lines[i] + " " + short_text(random));
                break;
            case 3: {
                std::vector<std::string> added;
                append_block(random, added);
                edited.insert(edited.end(), added.begin(), added.end());
                edited.push_back(lines[i]);
                break;
            }
            case 4:
                if (i + 1 < lines.size()) {
                    edited.push_back(lines[i + 1]);
                    edited.push_back(lines[i]);
                    // Line i + 1 is already written, so it is skipped; without this step it would
                    // appear twice.
                    ++i;
                    break;
                }
                // The last line has no neighbour to swap with and is kept as it is.
                [[fallthrough]];
            default:
                edited.push_back(lines[i]);
                break;
        }
    }
    return join_lines(random, edited);
}

}  // namespace tolvane::testing
