#pragma once
// A Fountain screenplay as an ordered list of typed elements, one per source
// line or title page. Texts are the source's characters: nothing is
// upper-cased, unescaped or joined except a title-page value's continuation
// lines.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tolvane::documents::fountain {

struct TitleEntry {
    std::string key;
    std::string value;  // continuation lines joined with "\n"
    bool operator==(const TitleEntry&) const = default;
};

struct TitlePage {
    std::vector<TitleEntry> entries;
    bool operator==(const TitlePage&) const = default;
};

struct SceneHeading {
    std::string text;
    std::optional<std::string> number;  // from "#12#" at the end of the heading
    bool operator==(const SceneHeading&) const = default;
};

struct Action {
    std::string text;
    bool operator==(const Action&) const = default;
};

struct Character {
    std::string name;                      // extension included: "BOB (V.O.)"
    std::optional<std::string> extension;  // "(V.O.)"
    bool dual = false;                     // the cue ended with "^"
    bool operator==(const Character&) const = default;
};

struct Dialogue {
    std::string text;
    bool operator==(const Dialogue&) const = default;
};

struct Parenthetical {
    std::string text;  // parentheses included
    bool operator==(const Parenthetical&) const = default;
};

struct Transition {
    std::string text;
    bool operator==(const Transition&) const = default;
};

struct PageBreak {
    bool operator==(const PageBreak&) const = default;
};

struct Section {
    std::uint8_t level = 1;  // 1 to 6
    std::string text;
    bool operator==(const Section&) const = default;
};

struct Synopsis {
    std::string text;
    bool operator==(const Synopsis&) const = default;
};

struct Note {
    std::string text;
    bool operator==(const Note&) const = default;
};

// One blank line of the body.
struct Blank {
    bool operator==(const Blank&) const = default;
};

using FountainElement =
    std::variant<TitlePage, SceneHeading, Action, Character, Dialogue, Parenthetical, Transition,
                 PageBreak, Section, Synopsis, Note, Blank>;

// A TitlePage, when there is one, is always the first element.
using FountainScript = std::vector<FountainElement>;

}  // namespace tolvane::documents::fountain
