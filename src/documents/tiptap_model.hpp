#pragma once
// The blocks a markdown conversion builds before they are written out as a
// TipTap document: only what the converter can produce, so that writing the
// JSON text is one pass without a generic JSON tree in between.

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tolvane::project::tiptap {

enum class MarkType { Bold, Italic, Code, Highlight, Strike, Underline, Link };

struct Mark {
    MarkType type;
    std::string href;  // links only

    bool operator==(const Mark&) const = default;
};

// A text node with its marks (outermost first), or a hard break.
struct InlineNode {
    std::string text;  // never empty for a text node
    std::vector<Mark> marks;
    bool hard_break = false;
};

using InlineContent = std::vector<InlineNode>;

// Every paragraph gets its id only when the document is written.
struct Paragraph {
    InlineContent content;
};

struct Heading {
    int level;
    InlineContent content;
};

struct HorizontalRule {};

enum class ListType { Bullet, Ordered, Task };

struct ListItem {
    bool checked;  // task items only
    Paragraph paragraph;
};

struct List {
    ListType type;
    std::vector<ListItem> items;
};

struct Blockquote {
    Paragraph paragraph;
};

struct CodeBlock {
    std::optional<std::string> language;
    std::string code;
};

// The first row is the header; every row has the header's width.
struct Table {
    std::vector<std::vector<Paragraph>> rows;
};

struct Image {
    std::string src;
    std::string alt;
};

using Block =
    std::variant<Paragraph, Heading, HorizontalRule, List, Blockquote, CodeBlock, Table, Image>;

// Plain text as node_plain_text reads it: the texts joined, hard breaks adding nothing.
std::string plain_text(const InlineContent& content);

}  // namespace tolvane::project::tiptap
