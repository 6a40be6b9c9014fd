/*
 * Reads the JSON of a TipTap document in one pass without building a tree, and returns the
 * paragraphs that stand directly in the root's "content" and carry a string id in their "attrs".
 * OutlineReader keeps a stack of open containers; a finished value lands in m_value and hand_to
 * passes it to the container on top, where fold_into joins texts, and close_top reduces a
 * container to a summary. The whole text is checked as JSON, so an error behind the last paragraph
 * still makes the result none.
 */
#include "documents/sidecar_outline.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>

#include "documents/tiptap_text.hpp"
#include "infra/ascii.hpp"
#include "infra/json/utf8.hpp"

namespace tolvane::project::tiptap {

namespace {

// The keys whose values matter to plain texts, ids and hard breaks.
enum class Slot { Other, Type, Text, Id, Attrs, Content };

Slot slot_of(std::string_view key) {
    if (key == "type") return Slot::Type;
    if (key == "text") return Slot::Text;
    if (key == "id") return Slot::Id;
    if (key == "attrs") return Slot::Attrs;
    if (key == "content") return Slot::Content;
    return Slot::Other;
}

// The node types that matter; any other string is Other, a non-string None.
enum class NodeType { None, Text, Paragraph, HardBreak, Other };

NodeType node_type_of(std::string_view type) {
    if (type == "text") return NodeType::Text;
    if (type == "paragraph") return NodeType::Paragraph;
    if (type == "hardBreak") return NodeType::HardBreak;
    return NodeType::Other;
}

// A "content" array folded as its elements finish: their plain texts
// joined, the spans of that text which hard-break nodes gave, and how many
// elements there were.
struct ContentSummary {
    std::string plain;
    std::vector<std::pair<std::size_t, std::size_t>> breaks;
    std::size_t count = 0;
};

// The texts between the hard breaks, when there are any and all are non-blank.
std::optional<std::vector<std::string>> segments_of(const ContentSummary& content) {
    // With the children "ab", a hard break without text and "cd", plain is "abcd" and breaks holds
    // (2, 2), which gives "ab" and "cd". Text inside a break's span belongs to no segment. A break
    // at the very start or end leaves an empty segment, and the blank check below then refuses the
    // whole split.
    if (content.breaks.empty()) return std::nullopt;
    std::vector<std::string> segments;
    std::size_t from = 0;
    for (const auto& [begin, end] : content.breaks) {
        segments.emplace_back(content.plain.substr(from, begin - from));
        from = end;
    }
    segments.emplace_back(content.plain.substr(from));
    for (const std::string& segment : segments)
        if (trim_text(segment).empty()) return std::nullopt;
    return segments;
}

// What a finished object tells the array or object that holds it.
struct NodeSummary {
    NodeType type = NodeType::None;
    std::optional<std::string> own_id;  // its "id", when a string
    std::string plain;
    std::optional<std::string> paragraph_id;
    std::optional<std::vector<std::string>> segments;
    std::string_view source;  // the object's text
};

// An object or array being read.
struct Frame {
    bool is_object;
    bool collects;      // an array that is some object's "content"
    bool root_content;  // ... and that object is the root
    Slot slot = Slot::Other;
    NodeType type = NodeType::None;
    std::optional<std::string> text;
    std::optional<std::string> id;
    std::optional<std::string> attrs_id;
    std::optional<ContentSummary> content;
    ContentSummary folded;                     // an array that collects
    std::vector<OutlineParagraph> paragraphs;  // the root's content array
    std::size_t begin = 0;                     // where its text starts
};

// A value just read, before it is handed to its holder.
struct Value {
    // `kind` says which of the fields below is current: the reader reuses one Value throughout,
    // and the others may hold leftovers from earlier values.
    enum class Kind { Object, Array, String, Other } kind = Kind::Other;
    NodeSummary node;                                   // Object
    ContentSummary folded;                              // Array (when it collects)
    std::string string;                                 // String
    std::vector<OutlineParagraph> paragraphs;           // Array (the root's content)
    std::optional<std::vector<OutlineParagraph>> root;  // the root object's paragraphs
};

void summarise(Frame& frame, NodeSummary& node) {
    node.type = frame.type;
    node.own_id = std::move(frame.id);
    // `node` is reused between objects, so what the last one left must be cleared, or a node
    // without text or id would inherit it.
    node.plain.clear();
    node.paragraph_id.reset();
    node.segments.reset();
    // A text node speaks through its "text" and ignores a "content"; other nodes pass on the
    // joined text of their children.
    if (node.type == NodeType::Text) {
        if (frame.text) node.plain = std::move(*frame.text);
    } else if (frame.content) {
        node.plain = std::move(frame.content->plain);
    }
    if (node.type == NodeType::Paragraph && frame.attrs_id) {
        node.paragraph_id = std::move(frame.attrs_id);
        if (frame.content) {
            // The joined text was moved into node.plain above; segments_of cuts its pieces from
            // the content, so the content gets a copy back.
            frame.content->plain = node.plain;
            node.segments = segments_of(*frame.content);
        }
    }
}

void fold_into(Frame& array, Value&& value) {
    ++array.folded.count;
    if (value.kind != Value::Kind::Object) return;
    NodeSummary& node = value.node;
    // The root's children are listed instead of joined. A paragraph deeper down, say in a list
    // item, gets no entry of its own, as its text goes into the plain text of the node around it.
    if (array.root_content) {
        if (node.paragraph_id)
            array.paragraphs.push_back({std::move(*node.paragraph_id), std::move(node.plain),
                                        std::move(node.segments), node.source});
        return;
    }
    std::string& plain = array.folded.plain;
    const std::size_t begin = plain.size();
    plain += node.plain;
    // The span is noted for the array that directly holds the break; a NodeSummary carries no
    // spans, so a break inside a nested node does not split the outer paragraph.
    if (node.type == NodeType::HardBreak) array.folded.breaks.emplace_back(begin, plain.size());
}

void hand_to(Frame& holder, Value&& value) {
    using Kind = Value::Kind;
    if (!holder.is_object) {
        if (holder.collects) fold_into(holder, std::move(value));
        return;
    }
    auto string_or_none = [&]() -> std::optional<std::string> {
        if (value.kind == Kind::String) return std::move(value.string);
        return std::nullopt;
    };
    // A repeated key overwrites the earlier value, also when the new one has the wrong kind: after
    // "id": "a", "id": 5 the object has no id.
    switch (holder.slot) {
        case Slot::Type:
            holder.type = value.kind == Kind::String ? node_type_of(value.string) : NodeType::None;
            break;
        case Slot::Text:
            holder.text = string_or_none();
            break;
        case Slot::Id:
            holder.id = string_or_none();
            break;
        case Slot::Attrs:
            // The "attrs" object was itself summarised like a node, so its "id" arrives as own_id.
            holder.attrs_id =
                value.kind == Kind::Object ? std::move(value.node.own_id) : std::nullopt;
            break;
        case Slot::Content:
            if (value.kind == Kind::Array) {
                holder.content = std::move(value.folded);
                holder.paragraphs = std::move(value.paragraphs);
            } else {
                holder.content.reset();
                holder.paragraphs.clear();
            }
            break;
        case Slot::Other:
            break;
    }
}

// Nesting lives in m_stack and not in recursive calls, so deep input takes heap memory instead of
// call stack. m_at moves forward and is not reset, so one reader serves one read().
class OutlineReader {
public:
    explicit OutlineReader(std::string_view text) : m_text(text) {}

    // The root value, or none when the text is not JSON.
    std::optional<Value> read() {
        if (m_text.starts_with('\xEF') && !m_text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
        if (m_text.starts_with("\xEF\xBB\xBF")) m_at = 3;
        // For {"a":[1,2]} two start_value calls open the object and the array, and the third
        // finishes 1. It is handed to the array, the comma leads back here for 2, and then "]" and
        // "}" each close a container whose value goes round the inner loop again.
        for (;;) {
            const bool finished = start_value();
            if (!m_ok) return std::nullopt;
            if (!finished) continue;  // an object or array was opened
            // Hand finished values up until one leaves a container open.
            for (;;) {
                if (m_stack.empty()) {
                    skip_space();
                    if (m_at != m_text.size()) return std::nullopt;
                    return std::move(m_value);
                }
                hand_to(m_stack.back(), std::move(m_value));
                skip_space();
                const char c = peek();
                Frame& top = m_stack.back();
                if (c == ',') {
                    // A comma commits to another member or element: in [1,] start_value fails on
                    // the bracket, and in {"a":1,} read_key fails on the brace.
                    ++m_at;
                    if (top.is_object && !read_key()) return std::nullopt;
                    break;
                }
                if (c != (top.is_object ? '}' : ']')) return std::nullopt;
                ++m_at;
                close_top();
            }
        }
    }

private:
    // The end reads as a null character, which no token starts with, so truncated input falls into
    // the same error branches as a wrong character.
    char peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }

    void skip_space() {
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
            ++m_at;
        }
    }

    bool fail() {
        m_ok = false;
        return false;
    }

    // Reads a value into m_value and says so; opening an object or array
    // gives false (its members come next), as does an error (m_ok false).
    bool start_value() {
        skip_space();
        const char c = peek();
        if (c == '{' || c == '[') {
            ++m_at;
            // Both flags are taken from the stack before the push, while its top is still the
            // holder; a size of 1 then means that the holder is the root.
            const bool collects = c == '[' && !m_stack.empty() && m_stack.back().is_object &&
                                  m_stack.back().slot == Slot::Content;
            m_stack.push_back(Frame{c == '{', collects, collects && m_stack.size() == 1});
            m_stack.back().begin = m_at - 1;
            skip_space();
            // Empty containers are closed here, because read_key would insist on a quote and
            // start_value on a value.
            if (peek() == (c == '{' ? '}' : ']')) {
                ++m_at;
                close_top();
                return true;
            }
            // The result can be ignored: a failed key clears m_ok, which read() checks after this
            // returns.
            if (c == '{') read_key();
            return false;
        }
        if (c == '"') {
            m_value.kind = Value::Kind::String;
            return read_string(m_value.string);
        }
        m_value.kind = Value::Kind::Other;
        for (const std::string_view literal : {"true", "false", "null"}) {
            if (m_text.substr(m_at).starts_with(literal)) {
                m_at += literal.size();
                return true;
            }
        }
        if (c == '-' || is_ascii_digit(c)) return read_number();
        return fail();
    }

    // Summarises the innermost container into m_value and closes it.
    void close_top() {
        Frame& frame = m_stack.back();
        // The root is not summarised; it yields its paragraphs, and these only if its last
        // "content" was an array. An empty array gives an empty list, while a root of another kind
        // leaves m_value.root unset.
        if (frame.is_object && m_stack.size() == 1) {
            m_value.kind = Value::Kind::Object;
            if (frame.content) m_value.root = std::move(frame.paragraphs);
        } else if (frame.is_object) {
            m_value.kind = Value::Kind::Object;
            summarise(frame, m_value.node);
            m_value.node.source = m_text.substr(frame.begin, m_at - frame.begin);
        } else {
            m_value.kind = Value::Kind::Array;
            m_value.folded = std::move(frame.folded);
            m_value.paragraphs = std::move(frame.paragraphs);
        }
        m_stack.pop_back();
    }

    // A member's key and its colon; the frame then waits for the value.
    bool read_key() {
        skip_space();
        if (peek() != '"' || !read_string(m_key)) return fail();
        skip_space();
        if (peek() != ':') return fail();
        ++m_at;
        m_stack.back().slot = slot_of(m_key);
        return true;
    }

    // Expects m_at on the opening quote. Runs of plain ASCII are copied in one piece; the inner
    // loop stops for the closing quote, an escape, a raw control character, which is refused, and
    // bytes from 0x80 on, which must form valid UTF-8.
    bool read_string(std::string& out) {
        out.clear();
        ++m_at;  // the opening quote
        for (;;) {
            const std::size_t start = m_at;
            while (m_at < m_text.size()) {
                const auto c = static_cast<unsigned char>(m_text[m_at]);
                if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
                ++m_at;
            }
            out.append(m_text.substr(start, m_at - start));
            if (m_at >= m_text.size()) return fail();
            const auto c = static_cast<unsigned char>(m_text[m_at]);
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c < 0x20) return fail();
            if (c == '\\') {
                if (!read_escape(out)) return fail();
                continue;
            }
            const std::size_t length = json::valid_sequence_length(m_text, m_at);
            if (length == 0) return fail();
            out.append(m_text.substr(m_at, length));
            m_at += length;
        }
    }

    std::optional<std::uint32_t> read_hex4() {
        if (m_at + 4 > m_text.size()) return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const int digit = hex_value(m_text[m_at + k]);
            if (digit < 0) return std::nullopt;
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        m_at += 4;
        return value;
    }

    bool read_escape(std::string& out) {
        ++m_at;  // the backslash
        const char c = peek();
        ++m_at;
        switch (c) {
            case '"':
                out += '"';
                return true;
            case '\\':
                out += '\\';
                return true;
            case '/':
                out += '/';
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        const auto unit = read_hex4();
        if (!unit) return false;
        // A low surrogate without a high one before it is refused, as is a high one with no low
        // one after it.
        if (*unit >= 0xDC00 && *unit <= 0xDFFF) return false;
        if (*unit < 0xD800 || *unit > 0xDBFF) {
            json::append_code_point(out, *unit);
            return true;
        }
        if (!m_text.substr(m_at).starts_with("\\u")) return false;
        m_at += 2;
        const auto low = read_hex4();
        if (!low || *low < 0xDC00 || *low > 0xDFFF) return false;
        // The pair D83D, DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        json::append_code_point(out, 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
        return true;
    }

    // A number token; one too large for a double is refused, as nlohmann does.
    bool read_number() {
        const std::size_t start = m_at;
        if (peek() == '-') ++m_at;
        const std::size_t integer_start = m_at;
        // A leading 0 ends the integer part, so "012" leaves "12" behind, which read() refuses
        // because it is no separator.
        if (peek() == '0') {
            ++m_at;
        } else if (is_ascii_digit(peek())) {
            while (is_ascii_digit(peek())) ++m_at;
        } else {
            return fail();
        }
        const std::size_t integer_digits = m_at - integer_start;
        bool is_float = false;
        if (peek() == '.') {
            ++m_at;
            if (!is_ascii_digit(peek())) return fail();
            while (is_ascii_digit(peek())) ++m_at;
            is_float = true;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_at;
            if (peek() == '+' || peek() == '-') ++m_at;
            if (!is_ascii_digit(peek())) return fail();
            while (is_ascii_digit(peek())) ++m_at;
            is_float = true;
        }
        // An integer of up to 18 digits is far inside the range of a double, so the conversion is
        // spared.
        if (!is_float && integer_digits <= 18) return true;
        return fits_a_double(m_text.substr(start, m_at - start)) || fail();
    }

    // Whether the number reads as a finite double. Out of range, it is an
    // overflow when its magnitude is at least one and an underflow (zero) when
    // below.
    static bool fits_a_double(std::string_view number) {
        double value = 0;
        const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
        // from_chars reports numbers too large and too small with the same code, so the rest works
        // out the power of ten to tell them apart.
        if (parsed.ec != std::errc::result_out_of_range) return true;
        if (number.starts_with('-')) number.remove_prefix(1);
        const std::size_t e = number.find_first_of("eE");
        const std::string_view mantissa = number.substr(0, e);
        const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
        // A digit other than 0 is there to be found, since a mantissa of zeros reads as 0 and is
        // not out of range.
        const std::size_t first = mantissa.find_first_not_of("0.");
        // The power of ten of the first significant digit, before the exponent.
        const long long leading = first < point ? static_cast<long long>(point - first) - 1
                                                : -static_cast<long long>(first - point);
        long long exponent = 0;
        if (e != std::string_view::npos) {
            std::size_t i = e + 1;
            const bool negative = number[i] == '-';
            if (number[i] == '+' || number[i] == '-') ++i;
            // The bound keeps a very long exponent from overflowing: the value stays below
            // 10,000,000.
            for (; i < number.size() && exponent < 1000000; ++i)
                exponent = exponent * 10 + (number[i] - '0');
            if (negative) exponent = -exponent;
        }
        // "12.5e400" has leading 1, and 1 + 400 is not negative: an overflow, refused.
        // "0.001e-400" has leading -3, and -3 - 400 is negative: it counts as zero and is
        // accepted.
        return leading + exponent < 0;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    bool m_ok = true;
    std::vector<Frame> m_stack;
    std::string m_key;
    Value m_value;  // the value last finished
};

}  // namespace

// None stands for two cases: the text is not JSON, or its root is not an object with a "content"
// array.
std::optional<std::vector<OutlineParagraph>> read_sidecar_outline(std::string_view json_text) {
    std::optional<Value> root = OutlineReader(json_text).read();
    if (!root) return std::nullopt;
    return std::move(root->root);
}

}  // namespace tolvane::project::tiptap
