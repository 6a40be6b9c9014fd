#pragma once
// Mentions in a document's text: "@" followed by a handle or a project-relative
// path. A mention is one or more word characters, "/" or "-", then any number
// of "." + word-character groups, so a full stop after it is not part of it.
// Word characters are Unicode's (alphabetic, marks, decimal digits, connector
// punctuation, join controls). The "@" need not start a word: in a mail
// address the part after it reads as a mention. Mentions are kept as written;
// nothing resolves them against handles or the tree.
//
// Pure functions, safe from any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe/class.hpp>

namespace tolvane::regex {
class Regex;
}

namespace tolvane::project {

// One mention found in a text.
struct ParsedReference {
    std::string reference;               // "@" + the mention text
    std::string target_path;             // the mention text
    std::optional<std::string> context;  // the scan always fills it; null on the wire otherwise
};
BOOST_DESCRIBE_STRUCT(ParsedReference, (), (reference, target_path, context))

// The mention pattern; capture group 1 is the mention text without "@".
const regex::Regex& mention_pattern();

// Bytes of text kept on each side of a mention in its context snippet.
inline constexpr std::size_t MENTION_CONTEXT_BYTES = 20;

// Every mention, left to right, without overlaps, repeats included. A
// mention's context runs from 20 bytes before its "@" to 20 bytes after its
// end, clipped to the text and widened onto whole characters; it keeps line
// breaks.
std::vector<ParsedReference> find_mentions(std::string_view content);

}  // namespace tolvane::project
