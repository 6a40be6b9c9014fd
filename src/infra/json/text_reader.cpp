/*
 * Reads JSON from a text in memory through one shared index and throws a Failure at the first
 * error. Reading a typed value looks at the next byte that is not blank, then consumes the value
 * or reports what stood there. A container is handed to a visitor, which pulls members or elements
 * through small access objects working on the same index, so each value must be consumed before
 * the next is asked for. Kept and skipped strings share one loop, which can also release the text
 * behind it. After the outermost value, finish refuses whatever is left.
 */
#include "infra/json/text_reader.hpp"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <set>
#include <type_traits>
#include <vector>

#include "infra/ascii.hpp"
#include "infra/json/utf8.hpp"
#include "infra/large_blocks.hpp"

namespace tolvane::json {

namespace {

constexpr const char* EOF_VALUE = "EOF while parsing a value";
constexpr const char* EOF_OBJECT = "EOF while parsing an object";
constexpr const char* EOF_LIST = "EOF while parsing a list";
constexpr const char* EOF_STRING = "EOF while parsing a string";

}  // namespace

// The two below run once for every value, member and element read, so each
// is inlined into its callers rather than called.
[[gnu::always_inline]] inline int TextReader::peek_value() {
    int c = peek_non_space();
    if (c < 0) peek_error(EOF_VALUE);
    return c;
}

// Moves to the next member or element and leaves the index on its first byte. At the closing
// bracket it returns false without consuming it, since read_container takes it. In `[1,2]` the
// first call stops at 1, the second takes the comma and stops at 2, the third sees `]`.
template <char Close>
[[gnu::always_inline]] inline bool TextReader::next_element(bool& first) {
    int c = peek_non_space();
    if (c == Close) return false;
    constexpr bool IN_OBJECT = Close == '}';
    if (c == ',' && !first) {
        ++m_index;
        c = peek_non_space();
    } else if (c >= 0) {
        if (!first) peek_error(IN_OBJECT ? "expected `,` or `}`" : "expected `,` or `]`");
        // A comma before the first element also comes here and is left in place, so that in `[,1]`
        // the read of the value refuses it.
        first = false;
    } else {
        peek_error(IN_OBJECT ? EOF_OBJECT : EOF_LIST);
    }
    // Only a comma can have led to a closing bracket here; an ordinary end returned above.
    if (c == Close) peek_error("trailing comma");
    if (c < 0) peek_error(EOF_VALUE);
    return true;
}

// After next_key returns true, exactly one of value and skip_value must be called, because both
// consume the colon. With value, the caller must then read what the reader stands on.
class TextMap final : public MapAccess {
public:
    explicit TextMap(TextReader& reader) : m_reader(reader) {}

    bool next_key(std::string& key) override {
        if (!m_reader.next_element<'}'>(m_first)) return false;
        if (m_reader.m_text[m_reader.m_index] != '"') m_reader.peek_error("key must be a string");
        m_reader.quoted(key);
        return true;
    }

    Reader& value() override {
        m_reader.parse_colon();
        return m_reader;
    }

    void skip_value() override {
        m_reader.parse_colon();
        m_reader.skip();
    }

private:
    TextReader& m_reader;
    bool m_first = true;
};

// Hands out the same reader for every element. An element left unread makes the following call
// fail, as it finds no comma.
class TextSeq final : public SeqAccess {
public:
    explicit TextSeq(TextReader& reader) : m_reader(reader) {}

    Reader* next() override { return m_reader.next_element<']'>(m_first) ? &m_reader : nullptr; }

private:
    TextReader& m_reader;
    bool m_first = true;
};

// Returns the byte unconsumed, as 0 to 255, or -1 at the end of the text. The cast matters: where
// char is signed, a byte 0xFF would otherwise look like the end.
int TextReader::peek_non_space() {
    while (m_index < m_text.size()) {
        char c = m_text[m_index];
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return static_cast<unsigned char>(c);
        ++m_index;
    }
    return -1;
}

void TextReader::position(std::size_t index, std::size_t& line, std::size_t& column) const {
    line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < index; ++i) {
        if (m_text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    column = index - line_start;
}

// For errors found after consuming the offending byte: the column counts up to and including it.
void TextReader::error(std::string message) const {
    Failure failure{std::move(message)};
    position(m_index, failure.line, failure.column);
    throw failure;
}

// For errors about a byte only looked at: one is added so that the column includes it, but never
// past the end. In `[1 2]` the index is 3 and the error says column 4.
void TextReader::peek_error(std::string message) const {
    Failure failure{std::move(message)};
    position(std::min(m_text.size(), m_index + 1), failure.line, failure.column);
    throw failure;
}

void TextReader::fail_here(std::string message) {
    error(std::move(message));
}

void TextReader::ident(std::string_view rest) {
    for (char expected : rest) {
        if (m_index >= m_text.size()) error(EOF_VALUE);
        if (m_text[m_index++] != expected) error("expected ident");
    }
}

// The index must be on `n`, `t` or `f`. What follows the word is not looked at: `nullx` reads as
// null and leaves the x to the next read.
void TextReader::literal(int first) {
    ++m_index;
    ident(first == 'n' ? "ull" : first == 't' ? "rue" : "alse");
}

// Walks the number's syntax without converting it. The index must be on a minus or a digit and
// ends just past the number. `-12.5e3` gives start 0, integer_end 3 and a final index of 7. An
// exponent alone also sets `fractional`, so `1e2` is a float.
TextReader::NumberSpan TextReader::number_span() {
    NumberSpan span{.start = m_index, .negative = m_text[m_index] == '-'};
    if (span.negative) ++m_index;
    auto peek = [&] {
        return m_index < m_text.size() ? static_cast<unsigned char>(m_text[m_index]) : -1;
    };
    if (m_index >= m_text.size()) error(EOF_VALUE);
    char first = m_text[m_index++];
    if (first == '0') {
        if (is_ascii_digit(peek())) peek_error("invalid number");
    } else if (is_ascii_digit(first)) {
        while (is_ascii_digit(peek())) ++m_index;
    } else {
        error("invalid number");
    }
    span.integer_end = m_index;
    if (peek() == '.') {
        ++m_index;
        if (!is_ascii_digit(peek())) peek_error(peek() < 0 ? EOF_VALUE : "invalid number");
        while (is_ascii_digit(peek())) ++m_index;
        span.fractional = true;
    }
    if (peek() == 'e' || peek() == 'E') {
        ++m_index;
        if (peek() == '+' || peek() == '-') span.negative_exponent = m_text[m_index++] == '-';
        if (m_index >= m_text.size()) error(EOF_VALUE);
        if (!is_ascii_digit(m_text[m_index++])) error("invalid number");
        while (is_ascii_digit(peek())) ++m_index;
        span.fractional = true;
    }
    return span;
}

Number TextReader::number(bool single_precision) {
    const auto [start, integer_end, negative, fractional, negative_exponent] = number_span();
    Number n;
    const char* begin = m_text.data() + start;
    const char* end = m_text.data() + m_index;
    // The digits are parsed without their sign. An integer too large for 64 bits leaves `ec` set
    // and falls through to the float reading, so 18446744073709551616 becomes a Float.
    if (!fractional) {
        std::uint64_t magnitude = 0;
        auto [ptr, ec] = std::from_chars(m_text.data() + (negative ? start + 1 : start),
                                         m_text.data() + integer_end, magnitude);
        if (ec == std::errc{}) {
            if (!negative) {
                n.kind = Number::Kind::Unsigned;
                n.u = magnitude;
            } else if (magnitude <= (std::uint64_t{1} << 63)) {
                n.kind = Number::Kind::Signed;
                // The subtraction is unsigned, so a magnitude of 2^63 becomes INT64_MIN without
                // signed overflow.
                n.i = static_cast<std::int64_t>(0 - magnitude);
            } else {
                n.kind = Number::Kind::Float;
                n.f = -static_cast<double>(magnitude);
            }
            return n;
        }
    }
    n.kind = Number::Kind::Float;
    std::errc ec;
    // Parsing straight to float rounds once; going through double could round twice and give a
    // neighbouring float.
    if (single_precision) {
        float f = 0;
        ec = std::from_chars(begin, end, f).ec;
        n.f = f;
    } else {
        ec = std::from_chars(begin, end, n.f).ec;
    }
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is refused rather than read as infinity.
        bool integer_part_zero = m_text[negative ? start + 1 : start] == '0';
        if (!negative_exponent && !integer_part_zero) error("number out of range");
        // from_chars leaves its target unchanged when out of range, so the zero is set here with
        // the sign of the text.
        n.f = negative ? -0.0 : 0.0;
    }
    return n;
}

unsigned TextReader::hex4() {
    if (m_text.size() - m_index < 4) {
        m_index = m_text.size();
        error(EOF_STRING);
    }
    unsigned value = 0;
    bool valid = true;
    for (int k = 0; k < 4; ++k) {
        int h = hex_value(m_text[m_index + k]);
        valid = valid && h >= 0;
        value = value * 16 + static_cast<unsigned>(h < 0 ? 0 : h);
    }
    m_index += 4;
    if (!valid) error("invalid escape");
    return value;
}

// Decodes one escape and appends it as UTF-8. The backslash must already be consumed.
void TextReader::escape(std::string& out) {
    if (m_index >= m_text.size()) error(EOF_STRING);
    char c = m_text[m_index++];
    switch (c) {
        case '"':
            out += '"';
            return;
        case '\\':
            out += '\\';
            return;
        case '/':
            out += '/';
            return;
        case 'b':
            out += '\b';
            return;
        case 'f':
            out += '\f';
            return;
        case 'n':
            out += '\n';
            return;
        case 'r':
            out += '\r';
            return;
        case 't':
            out += '\t';
            return;
        case 'u':
            break;
        default:
            error("invalid escape");
    }
    unsigned n = hex4();
    if (n < 0xD800 || n > 0xDFFF) {
        append_code_point(out, n);
        return;
    }
    if (m_lone == LoneSurrogates::Replace) {
        unsigned low = 0;
        if (n <= 0xDBFF && take_trailing_surrogate(low)) {
            append_code_point(out, 0x10000 + ((n - 0xD800) << 10) + (low - 0xDC00));
        } else {
            append_code_point(out, 0xFFFD);
        }
        return;
    }
    if (n >= 0xDC00) error("lone leading surrogate in hex escape");
    for (char expected : {'\\', 'u'}) {
        if (m_index >= m_text.size()) error(EOF_STRING);
        if (m_text[m_index++] != expected) error("unexpected end of hex escape");
    }
    unsigned low = hex4();
    if (low < 0xDC00 || low > 0xDFFF) error("lone leading surrogate in hex escape");
    append_code_point(out, 0x10000 + ((n - 0xD800) << 10) + (low - 0xDC00));
}

bool TextReader::take_trailing_surrogate(unsigned& low) {
    if (m_text.size() - m_index < 6 || m_text[m_index] != '\\' || m_text[m_index + 1] != 'u') {
        return false;
    }
    unsigned value = 0;
    for (std::size_t k = 2; k < 6; ++k) {
        int h = hex_value(m_text[m_index + k]);
        if (h < 0) return false;
        value = value * 16 + static_cast<unsigned>(h);
    }
    if (value < 0xDC00 || value > 0xDFFF) return false;
    m_index += 6;
    low = value;
    return true;
}

// The text of a string passed over. Each stretch between escapes is checked
// as it comes, which tells what a check of the whole text would: a stretch
// ends at an ASCII character, and the text of an escape is whole. Only the
// escape being read is held.
class TextReader::PassedText {
public:
    // A bad stretch is only remembered. The walk goes on to the closing quote, where string_body
    // reports it just as for a kept string.
    void append(std::string_view text, std::size_t from, std::size_t count) {
        m_valid = m_valid && is_valid_utf8(text.substr(from, count));
    }
    std::string& escape() {
        m_escape.clear();
        return m_escape;
    }
    bool valid() const { return m_valid; }

private:
    bool m_valid = true;
    std::string m_escape;
};

// Reads from just after the opening quote to just past the closing one. `Out` is a std::string
// that receives the decoded text, or a PassedText that only checks it. Each turn takes a run of
// plain bytes, then the byte that stopped it: `a\nb"` is the run a, an escape, the run b and the
// quote. Without `spent` a run is limited only by the end of the text.
template <class Out>
void TextReader::string_body(Out& out, SpentText* spent) {
    constexpr bool KEPT = std::is_same_v<Out, std::string>;
    std::size_t unspent = m_index;
    // How much of `out` was found valid UTF-8 before its text was spent.
    std::size_t checked = 0;
    while (true) {
        const std::size_t start = m_index;
        // A text being spent is passed a step at a time, escapes or not; an
        // escape may have taken it past the step already.
        const std::size_t step_end = unspent + SpentText::STEP_BYTES;
        const std::size_t limit =
            spent != nullptr ? std::min(m_text.size(), std::max(m_index, step_end)) : m_text.size();
        while (m_index < limit) {
            unsigned char c = static_cast<unsigned char>(m_text[m_index]);
            if (c == '"' || c == '\\' || c < 0x20) break;
            ++m_index;
        }
        // Stopping at the end of the text is not a step, as it must reach the EOF error below. A
        // quote lying right on the step is left for the next turn.
        const bool stepped = spent != nullptr && m_index < m_text.size() && m_index >= step_end;
        // Moved back so that neither the UTF-8 check nor the spent stretch cuts a character in
        // two.
        if (stepped) m_index = character_start(start, m_index);
        // Must come before the spend below, after which the released pages no longer hold the
        // text.
        out.append(m_text, start, m_index - start);
        if constexpr (KEPT) {
            if (stepped) {
                // A stretch that is no UTF-8 is kept, so that the text is
                // refused again as it stands; the rest of the string too.
                if (!is_valid_utf8(std::string_view(out).substr(checked))) {
                    // `checked` is not moved on, so the check at the closing quote meets the bad
                    // bytes again and raises the error there.
                    spent = nullptr;
                    continue;
                }
                checked = out.size();
                // Between two characters here: what is behind was taken. The
                // rest decodes to no more than the rest of the text, so `out`
                // takes it without growing again; a copy as it grew would
                // hold it twice. Its room is a block of its own, which goes
                // back to the system once the call is done with it.
                spent->spend(m_text, unspent, m_index);
                unspent = m_index;
                const std::size_t rest = m_text.size() - m_index;
                if (out.capacity() - out.size() < rest)
                    out.reserve(room_of_its_own(out.size() + rest));
                continue;
            }
        }
        if (m_index == m_text.size()) error(EOF_STRING);
        char c = m_text[m_index++];
        if (c == '"') {
            bool valid = false;
            if constexpr (KEPT) {
                // The part before `checked` passed when it was spent, and the cuts lie between
                // characters, so checking the rest covers the whole string.
                valid = is_valid_utf8(std::string_view(out).substr(checked));
            } else {
                valid = out.valid();
            }
            if (!valid) error("invalid unicode code point");
            return;
        }
        if (c == '\\') {
            if constexpr (KEPT) {
                escape(out);
            } else {
                escape(out.escape());
            }
        } else {
            error("control character (\\u0000-\\u001F) found while parsing a string");
        }
    }
}

// Steps back from `at` over continuation bytes to the first byte of the character, but never
// before `start`. For é, the bytes C3 A9, an `at` on A9 moves to C3. The limit of three also ends
// the search in bytes that are no UTF-8.
std::size_t TextReader::character_start(std::size_t start, std::size_t at) const {
    // A character has at most three bytes after its first.
    constexpr std::size_t MOST_CONTINUING = 3;
    const std::size_t floor = std::max(start, at > MOST_CONTINUING ? at - MOST_CONTINUING : 0);
    while (at > floor && (static_cast<unsigned char>(m_text[at]) & 0xC0U) == 0x80U) --at;
    return at;
}

// The index must be on the opening quote. `out` is emptied here because string_body appends, which
// lets callers reuse one buffer.
void TextReader::quoted(std::string& out, SpentText* spent) {
    ++m_index;
    out.clear();
    string_body(out, spent);
}

void TextReader::pass_string() {
    ++m_index;
    PassedText text;
    string_body(text, nullptr);
}

// Always throws. A scalar is read in full to describe it, so the position falls after it, and a
// malformed one is reported for its own error instead: `tru` where a string was wanted is an EOF
// error. Arrays and objects are not entered; the position stays before their bracket.
void TextReader::invalid_type_here(std::string_view expected) {
    int c = m_index < m_text.size() ? static_cast<unsigned char>(m_text[m_index]) : 0;
    std::string found;
    switch (c) {
        case 'n':
            literal(c);
            found = "null";
            break;
        case 't':
        case 'f':
            literal(c);
            found = c == 't' ? "boolean `true`" : "boolean `false`";
            break;
        case '"':
            quoted(m_scratch);
            found = describe_string(m_scratch);
            break;
        case '[':
            found = "sequence";
            break;
        case '{':
            found = "map";
            break;
        default:
            if (c == '-' || is_ascii_digit(c)) {
                found = describe(number(false));
            } else {
                peek_error("expected value");
            }
    }
    error(invalid_type(found, expected));
}

bool TextReader::read_bool() {
    int c = peek_value();
    if (c == 't' || c == 'f') {
        literal(c);
        return c == 't';
    }
    invalid_type_here("a boolean");
}

Number TextReader::integer(IntKind kind) {
    int c = peek_value();
    if (c != '-' && !is_ascii_digit(c)) invalid_type_here(kind_name(kind));
    Number n = number(false);
    // A float is refused even when whole: `1.0` for i32 gives "invalid type: floating point `1.0`,
    // expected i32".
    if (std::string problem = integer_mismatch(n, kind); !problem.empty()) error(problem);
    return n;
}

std::int64_t TextReader::read_int(IntKind kind) {
    Number n = integer(kind);
    // For the signed kinds the cast loses nothing, since integer has already held `u` to at most
    // INT64_MAX.
    return n.kind == Number::Kind::Unsigned ? static_cast<std::int64_t>(n.u) : n.i;
}

std::uint64_t TextReader::read_uint(IntKind kind) {
    // For the unsigned kinds integer lets nothing below zero through, so `u` holds the value.
    return integer(kind).u;
}

double TextReader::read_float(bool single_precision) {
    int c = peek_value();
    if (c != '-' && !is_ascii_digit(c)) invalid_type_here(single_precision ? "f32" : "f64");
    Number n = number(single_precision);
    // An integer is accepted too: `3` gives 3.0.
    return n.as_double();
}

void TextReader::read_string(std::string& out, std::string_view expected) {
    if (peek_value() != '"') invalid_type_here(expected);
    // Of the callers of quoted, only this one passes `m_spent`; keys and strings kept by
    // read_value are never spent.
    quoted(out, m_spent);
}

bool TextReader::read_null() {
    // The end of the text also returns false, which leaves the EOF error to the read that follows.
    // Blanks are skipped either way.
    if (peek_non_space() != 'n') return false;
    literal('n');
    return true;
}

void TextReader::read_unit() {
    if (peek_value() != 'n') invalid_type_here("unit");
    literal('n');
}

// Uses up one nesting level and consumes the opening bracket; the caller gives the level back when
// the container is done. Since reaching 0 is already refused, one level fewer than the starting
// count can be open.
void TextReader::enter() {
    if (--m_depth_left == 0) peek_error("recursion limit exceeded");
    ++m_index;
}

void TextReader::parse_colon() {
    int c = peek_non_space();
    if (c == ':') {
        ++m_index;
        return;
    }
    peek_error(c < 0 ? EOF_OBJECT : "expected `:`");
}

// Opens the container, lets the visitor pull what it wants, then takes the closing bracket itself.
// A visitor that returns early, with members or elements left, makes the read fail.
void TextReader::read_container(Visitor& visitor, Accept accept, std::string_view expected) {
    int c = peek_value();
    const bool map = c == '{' && accept != Accept::Seq;
    const bool seq = c == '[' && accept != Accept::Map;
    if (!map && !seq) invalid_type_here(expected);
    enter();
    try {
        if (map) {
            TextMap access(*this);
            visitor.visit_map(access);
        } else {
            TextSeq access(*this);
            visitor.visit_seq(access);
        }
    } catch (Failure& failure) {
        // Given back as on the normal path, so the count stays right while the failure passes
        // through outer containers.
        ++m_depth_left;
        // Real lines start at 1, so 0 marks a failure without a position. The innermost container
        // fills it in and the outer ones leave it alone; catching by reference lets `throw;` carry
        // it on.
        if (failure.line == 0) {
            // The position is where the container's end was looked for.
            int next = peek_non_space();
            if (next == (map ? '}' : ']')) {
                ++m_index;
            } else if (seq && next == ',') {
                ++m_index;
                peek_non_space();
            }
            position(m_index, failure.line, failure.column);
        }
        throw;
    }
    ++m_depth_left;
    int end = peek_non_space();
    if (map) {
        if (end == '}') {
            ++m_index;
            return;
        }
        if (end == ',') peek_error("trailing comma");
        peek_error(end < 0 ? EOF_OBJECT : "trailing characters");
    }
    if (end == ']') {
        ++m_index;
        return;
    }
    if (end == ',') {
        ++m_index;
        // Tells apart the two ways to stop at a comma: after a visitor that took one element,
        // `[1,]` is a trailing comma and `[1,2]` has trailing characters.
        peek_error(peek_non_space() == ']' ? "trailing comma" : "trailing characters");
    }
    peek_error(end < 0 ? EOF_LIST : "trailing characters");
}

std::size_t TextReader::read_enum(std::span<const std::string_view> names) {
    // Reads a name and returns the index of its first match in `names`; a name found nowhere
    // throws.
    auto identifier = [&] {
        read_string(m_scratch, "variant identifier");
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == m_scratch) return i;
        }
        error(unknown_variant(m_scratch, names));
    };
    int c = peek_value();
    if (c == '"') return identifier();
    if (c != '{') peek_error("expected value");
    enter();
    std::size_t index = identifier();
    parse_colon();
    read_unit();
    ++m_depth_left;
    // Only one member is allowed: in `{"a": null, "b": null}` the comma is refused with "expected
    // value".
    int end = peek_non_space();
    if (end == '}') {
        ++m_index;
        return index;
    }
    error(end < 0 ? EOF_OBJECT : "expected value");
}

namespace {

constexpr std::string_view ANY_VALUE = "any valid JSON value";

// Builds one container in place. Nested ones come back through read_value with a builder of their
// own, so the depth is bounded by enter.
class ValueBuilder final : public Visitor {
public:
    explicit ValueBuilder(nlohmann::json& out) : m_out(out) {}

    void visit_map(MapAccess& map) override {
        m_out = nlohmann::json::object();
        std::string key;
        while (map.next_key(key)) {
            // Refused before the second value is read, because m_out[key] would then be the place
            // of the first one.
            if (m_out.contains(key)) fail(duplicate_field(key));
            map.value().read_value(m_out[key]);
        }
    }

    void visit_seq(SeqAccess& seq) override {
        m_out = nlohmann::json::array();
        while (Reader* element = seq.next()) {
            nlohmann::json value;
            element->read_value(value);
            m_out.push_back(std::move(value));
        }
    }

private:
    nlohmann::json& m_out;
};

// ValueBuilder's walk, keeping of each open object only its keys, to refuse a
// repeated one at the same point.
class ValueChecker final : public Visitor {
public:
    explicit ValueChecker(TextReader& reader) : m_reader(reader) {}

    void visit_map(MapAccess& map) override {
        std::set<std::string> keys;
        std::string key;
        while (map.next_key(key)) {
            if (!keys.insert(key).second) fail(duplicate_field(key));
            // Called only to consume the colon; the reader it returns is `m_reader`, on which
            // check_value goes on.
            map.value();
            m_reader.check_value();
        }
    }

    void visit_seq(SeqAccess& seq) override {
        while (seq.next() != nullptr) m_reader.check_value();
    }

private:
    TextReader& m_reader;
};

}  // namespace

void TextReader::read_value(nlohmann::json& out) {
    int c = peek_value();
    switch (c) {
        case 'n':
            literal(c);
            out = nullptr;
            return;
        case 't':
        case 'f':
            literal(c);
            out = c == 't';
            return;
        case '"': {
            std::string text;
            quoted(text);
            out = std::move(text);
            return;
        }
        case '[':
        case '{': {
            ValueBuilder builder(out);
            read_container(builder, Accept::MapOrSeq, ANY_VALUE);
            return;
        }
        default:
            break;
    }
    if (c != '-' && !is_ascii_digit(c)) peek_error("expected value");
    // The way a number was written decides how it is stored: `5` as unsigned, `-5` as signed,
    // `5.0` as a float.
    Number n = number(false);
    switch (n.kind) {
        case Number::Kind::Unsigned:
            out = n.u;
            break;
        case Number::Kind::Signed:
            out = n.i;
            break;
        case Number::Kind::Float:
            out = n.f;
            break;
    }
}

// Refuses what read_value would refuse, without building the containers. A scalar is still built
// and dropped, so a long string is held for a moment.
void TextReader::check_value() {
    const int c = peek_value();
    if (c == '[' || c == '{') {
        ValueChecker checker(*this);
        read_container(checker, Accept::MapOrSeq, ANY_VALUE);
        return;
    }
    // read_value's own reading, so a scalar is refused in its words.
    nlohmann::json scalar;
    read_value(scalar);
}

// Walks over one value without keeping it; iterative, so nesting has no limit.
void TextReader::skip() {
    // Holds the opening bracket of each container not yet closed, in place of recursion. In
    // `{"a":[1]}` the first turn opens the object and takes the key, the second opens the array,
    // the third takes 1, and the inner loop closes both.
    std::vector<char> open;
    while (true) {
        int c = peek_value();
        switch (c) {
            case 'n':
            case 't':
            case 'f':
                literal(c);
                break;
            case '"':
                pass_string();
                break;
            case '[':
            case '{':
                ++m_index;
                open.push_back(static_cast<char>(c));
                // The closing bracket of an empty container stays unread, so that the loop below
                // takes it as it does after a value.
                if (peek_non_space() == (c == '{' ? '}' : ']')) break;
                if (c == '{') skip_key();
                continue;
            default:
                if (c != '-' && !is_ascii_digit(c)) peek_error("expected value");
                // Its syntax only: a value passed over is never converted, so
                // one out of range is no fault of what is read around it.
                number_span();
        }
        // After a value: close finished containers, or move on to the next element.
        while (!open.empty()) {
            int k = peek_non_space();
            char frame = open.back();
            char close = frame == '[' ? ']' : '}';
            if (k == close) {
                ++m_index;
                open.pop_back();
                continue;
            }
            if (k < 0) peek_error(frame == '[' ? EOF_LIST : EOF_OBJECT);
            if (k != ',') peek_error(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
            // Another value or key must follow: in `[1,]` the next turn meets `]` and fails with
            // "expected value".
            ++m_index;
            if (frame == '{') skip_key();
            // Leaves with a container still open, so the outer loop goes on to the next value.
            break;
        }
        if (open.empty()) return;
    }
}

// Takes a key with its colon and stops before the value. The key's escapes and UTF-8 are checked,
// but a repeated key is not noticed.
void TextReader::skip_key() {
    int c = peek_non_space();
    if (c != '"') peek_error(c < 0 ? EOF_OBJECT : "key must be a string");
    pass_string();
    parse_colon();
}

// Only blanks may follow the outermost value: `1 2` fails at column 3.
void TextReader::finish() {
    if (peek_non_space() >= 0) peek_error("trailing characters");
}

}  // namespace tolvane::json
