/*
 * Turns blocks into JSON by appending text straight to one string, with no JSON value built in
 * between. write_tiptap_document walks the top-level blocks: a paragraph first gets its id from
 * the assigner and is either copied from its kept JSON or written anew, while any other block goes
 * through DocumentWriter. The writer descends from block to paragraph to inline node to mark, all
 * appending to the same string. Key order is fixed by the order of the appends, so moving one
 * changes the output bytes.
 */
#include "documents/tiptap_writer.hpp"

#include "documents/kept_paragraph.hpp"
#include "documents/tiptap_text.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::project::tiptap {

namespace {

// A document's JSON text runs to a little under eight times its markdown.
constexpr std::size_t EXPECTED_GROWTH = 8;

// The return after the switch serves only a value that no case lists; a new mark type needs its
// own case here.
std::string_view mark_name(MarkType type) {
    switch (type) {
        case MarkType::Bold:
            return "bold";
        case MarkType::Italic:
            return "italic";
        case MarkType::Code:
            return "code";
        case MarkType::Highlight:
            return "highlight";
        case MarkType::Strike:
            return "strike";
        case MarkType::Underline:
            return "underline";
        case MarkType::Link:
            return "link";
    }
    return "";
}

std::string_view list_name(ListType type) {
    switch (type) {
        case ListType::Bullet:
            return "bulletList";
        case ListType::Ordered:
            return "orderedList";
        case ListType::Task:
            return "taskList";
    }
    return "";
}

// Each method writes one node kind with its keys already in order.
class DocumentWriter {
public:
    // Both arguments are kept by reference or pointer, so the string and the assigner must outlive
    // the writer.
    DocumentWriter(std::string& out, ParagraphIdAssigner* ids) : m_out(out), m_ids(ids) {}

    void inline_content(const InlineContent& content) {
        m_out += '[';
        for (std::size_t i = 0; i < content.size(); ++i) {
            if (i > 0) m_out += ',';
            inline_node(content[i]);
        }
        m_out += ']';
    }

    // The block's held type picks the `write` overload, so a new kind of block needs an overload
    // of its own. A paragraph sent through here gets a fresh id, which is why
    // write_tiptap_document handles top-level paragraphs before calling this.
    void block(const Block& block) {
        std::visit([this](const auto& node) { write(node); }, block);
    }

    // A top-level paragraph: its id may come from the previous sidecar.
    void top_level_paragraph(const Paragraph& paragraph, std::string_view id) {
        paragraph_with_id(paragraph, id);
    }

private:
    void text(std::string_view value) { json::append_string_literal(m_out, value); }

    // A hard break is written by its type alone; marks or text set on the same node are ignored.
    // For a text node, "marks" is left out when there are none, not written as an empty array.
    void inline_node(const InlineNode& node) {
        if (node.hard_break) {
            m_out += R"({"type":"hardBreak"})";
            return;
        }
        m_out += '{';
        if (!node.marks.empty()) {
            m_out += R"("marks":[)";
            for (std::size_t i = 0; i < node.marks.size(); ++i) {
                if (i > 0) m_out += ',';
                mark(node.marks[i]);
            }
            m_out += "],";
        }
        m_out += R"("text":)";
        text(node.text);
        m_out += R"(,"type":"text"})";
    }

    // Only a link carries attributes: href "a" gives {"attrs":{"href":"a"},"type":"link"}, while
    // bold gives {"type":"bold"} and its href is not read.
    void mark(const Mark& mark) {
        m_out += '{';
        if (mark.type == MarkType::Link) {
            m_out += R"("attrs":{"href":)";
            text(mark.href);
            m_out += "},";
        }
        m_out += R"("type":")";
        m_out += mark_name(mark.type);
        m_out += "\"}";
    }

    // Shared by top-level and nested paragraphs, which differ only in where the id comes from. An
    // empty paragraph has no "content" key at all.
    void paragraph_with_id(const Paragraph& paragraph, std::string_view id) {
        m_out += R"({"attrs":{"id":)";
        text(id);
        m_out += "},";
        if (!paragraph.content.empty()) {
            m_out += R"("content":)";
            inline_content(paragraph.content);
            m_out += ',';
        }
        m_out += R"("type":"paragraph"})";
    }

    // Reached for paragraphs inside lists, quotes and table cells. It dereferences `m_ids`, so a
    // writer built with null must not get here.
    void write(const Paragraph& paragraph) { paragraph_with_id(paragraph, m_ids->fresh()); }

    // Unlike a paragraph, a heading without content still writes "content":[].
    void write(const Heading& heading) {
        m_out += R"({"attrs":{"level":)";
        m_out += std::to_string(heading.level);
        m_out += R"(},"content":)";
        inline_content(heading.content);
        m_out += R"(,"type":"heading"})";
    }

    void write(const HorizontalRule&) { m_out += R"({"type":"horizontalRule"})"; }

    void write(const List& list) {
        m_out += R"({"content":[)";
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            if (i > 0) m_out += ',';
            const ListItem& item = list.items[i];
            // The list's type decides the shape of every item, so `checked` is read for task lists
            // only.
            if (list.type == ListType::Task) {
                m_out += R"({"attrs":{"checked":)";
                m_out += item.checked ? "true" : "false";
                m_out += R"(},"content":[)";
                write(item.paragraph);
                m_out += R"(],"type":"taskItem"})";
            } else {
                m_out += R"({"content":[)";
                write(item.paragraph);
                m_out += R"(],"type":"listItem"})";
            }
        }
        m_out += R"(],"type":")";
        m_out += list_name(list.type);
        m_out += "\"}";
    }

    void write(const Blockquote& quote) {
        m_out += R"({"content":[)";
        write(quote.paragraph);
        m_out += R"(],"type":"blockquote"})";
    }

    // A missing language becomes null, while a present one is written as a string literal even if
    // empty. Empty code leaves out "content", so no text node with empty text is written.
    void write(const CodeBlock& code) {
        m_out += R"({"attrs":{"language":)";
        if (code.language)
            text(*code.language);
        else
            m_out += "null";
        m_out += "},";
        if (!code.code.empty()) {
            m_out += R"("content":[{"text":)";
            text(code.code);
            m_out += R"(,"type":"text"}],)";
        }
        m_out += R"("type":"codeBlock"})";
    }

    // The first row alone becomes header cells. Each row is written with the cells it has, so rows
    // may differ in length, and each cell's paragraph takes a fresh id from left to right, top to
    // bottom.
    void write(const Table& table) {
        m_out += R"({"content":[)";
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            if (r > 0) m_out += ',';
            const std::string_view cell_type = r == 0 ? "tableHeader" : "tableCell";
            m_out += R"({"content":[)";
            const std::vector<Paragraph>& cells = table.rows[r];
            for (std::size_t c = 0; c < cells.size(); ++c) {
                if (c > 0) m_out += ',';
                m_out += R"({"attrs":{"align":null,"colspan":1,"colwidth":null,"rowspan":1},)";
                m_out += R"("content":[)";
                write(cells[c]);
                m_out += R"(],"type":")";
                m_out += cell_type;
                m_out += "\"}";
            }
            m_out += R"(],"type":"tableRow"})";
        }
        m_out += R"(],"type":"table"})";
    }

    void write(const Image& image) {
        m_out += R"({"attrs":{"align":"left","alt":)";
        text(image.alt);
        m_out += R"(,"height":null,"src":)";
        text(image.src);
        m_out += R"(,"title":null,"width":null},"type":"image"})";
    }

    std::string& m_out;
    ParagraphIdAssigner* m_ids;  // null when no paragraph is written
};

}  // namespace

WrittenDocument write_tiptap_document(const std::vector<Block>& blocks, ParagraphIdAssigner& ids,
                                      std::size_t source_size) {
    WrittenDocument written;
    // Room for the fixed wrapper plus the expected growth: 1000 bytes of markdown reserve 8064. A
    // longer result still works, at the cost of reallocation.
    written.json.reserve(64 + source_size * EXPECTED_GROWTH);
    // The writer and the loop below append to the same string and draw on the same assigner, so
    // ids are handed out in the order the blocks appear.
    DocumentWriter writer(written.json, &ids);
    written.json += R"({"content":[)";
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0) written.json += ',';
        const auto* paragraph = std::get_if<Paragraph>(&blocks[i]);
        if (!paragraph) {
            writer.block(blocks[i]);
            continue;
        }
        std::string text = plain_text(paragraph->content);
        // Asked for every top-level paragraph, blank ones included, and before the JSON is chosen,
        // since both ways of writing need the id.
        TopLevelId id = ids.top_level(text);
        if (auto kept = kept_paragraph_json(*paragraph, id.previous_node, id.id)) {
            written.json += *kept;
        } else {
            writer.top_level_paragraph(*paragraph, id.id);
        }
        // A paragraph of blanks alone is in the JSON but not in the list. The id and text are
        // moved out here, so this must stay after their last use above.
        if (!trim_text(text).empty())
            written.paragraphs.push_back({std::move(id.id), std::move(text)});
    }
    written.json += R"(],"type":"doc"})";
    return written;
}

// Null ids will do because inline nodes and marks never ask for one.
std::string inline_content_json(const InlineContent& content) {
    std::string out;
    DocumentWriter(out, nullptr).inline_content(content);
    return out;
}

}  // namespace tolvane::project::tiptap
