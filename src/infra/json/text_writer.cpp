/*
 * Builds JSON text by appending to one string, m_out, as calls arrive in document order. Scalars
 * and container openings pass through before_value, which writes the separator an array element
 * needs, while key writes the one between object members. m_first holds a flag per open container,
 * so begin and end calls must pair up. In the generic layout the start of each member is recorded
 * as well, and end_object puts the finished members into key order inside m_out before the bracket
 * is closed.
 */
#include "infra/json/text_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>

#include "infra/json/number_text.hpp"
#include "infra/json/utf8.hpp"
#include "infra/large_blocks.hpp"

namespace tolvane::json {

void TextWriter::separate() {
    if (m_first.empty()) return;
    bool first = m_first.back();
    m_first.back() = false;
    if (m_pretty) {
        m_out += first ? "\n" : ",\n";
        // Two spaces per open container, the current one included: a member of the outermost
        // object gets 2, one level deeper 4.
        m_out.append(2 * m_first.size(), ' ');
    } else if (!first) {
        m_out += ',';
    }
}

void TextWriter::before_value() {
    // key() has already written the separator and the colon, so the value after it adds nothing;
    // the flag is used up by that one value.
    if (m_after_key) {
        m_after_key = false;
        return;
    }
    separate();
}

void TextWriter::close(char bracket) {
    bool empty = m_first.back();
    m_first.pop_back();
    // A flag still true means nothing was written inside, so an empty container stays `{}` or
    // `[]`. The flag is popped before indenting, which lines the bracket up with the line that
    // opened the container.
    if (m_pretty && !empty) {
        m_out += '\n';
        m_out.append(2 * m_first.size(), ' ');
    }
    m_out += bracket;
}

void TextWriter::null() {
    before_value();
    m_out += "null";
}

void TextWriter::boolean(bool value) {
    before_value();
    m_out += value ? "true" : "false";
}

void TextWriter::integer(std::int64_t value) {
    before_value();
    // The longest 64-bit integer takes 20 characters, sign included, so to_chars always has room
    // and its error code needs no check.
    char buffer[24];
    m_out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void TextWriter::unsigned_integer(std::uint64_t value) {
    before_value();
    char buffer[24];
    m_out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void TextWriter::float32(float value) {
    // Must return ahead of before_value, since float64 calls it too: a second call would put a
    // stray comma before the value.
    if (m_generic && std::isfinite(value)) return float64(widened_f32(value));
    before_value();
    if (std::isfinite(value)) {
        append_f32(m_out, value);
    } else {
        m_out += "null";
    }
}

void TextWriter::float64(double value) {
    before_value();
    if (std::isfinite(value)) {
        append_f64(m_out, value);
    } else {
        m_out += "null";
    }
}

void TextWriter::string(std::string_view value) {
    before_value();
    // A long text (a document in an answer) is written into a room of its
    // own at once: grown by copies, the text would leave each smaller room
    // behind in the writing thread's heap.
    if (value.size() >= LARGE_BLOCK_BYTES)
        m_out.reserve(room_of_its_own(m_out.size() + value.size()));
    append_quoted(m_out, value);
}

void TextWriter::begin_object() {
    before_value();
    m_out += '{';
    // Pushed after before_value, whose separator belongs to the enclosing container.
    m_first.push_back(true);
    // The current sizes mark where this object's entries start. Nested objects cut theirs off
    // again when they end, so at end_object only its own members lie above the mark.
    if (m_generic) m_objects.push_back({m_members.size(), m_keys.size()});
}

void TextWriter::key(std::string_view key) {
    separate();
    if (m_generic) {
        const std::size_t key_begin = m_keys.size();
        // The stored key is unescaped but has invalid UTF-8 replaced, as append_quoted does for
        // the text.
        if (is_valid_utf8(key)) {
            m_keys += key;
        } else {
            m_keys += to_valid_utf8(key);
        }
        // Taken after separate(), so the position is that of the key's opening quote, past any
        // comma.
        m_members.push_back({key_begin, m_keys.size() - key_begin, m_out.size()});
    }
    append_quoted(m_out, key);
    m_out += m_pretty ? ": " : ":";
    m_after_key = true;
}

void TextWriter::end_object() {
    if (m_generic) {
        // Sorting comes before the bracket is written because the last member's text is taken to
        // run to the end of m_out.
        sort_members(m_objects.back());
        m_members.resize(m_objects.back().members);
        m_keys.resize(m_objects.back().keys);
        m_objects.pop_back();
    }
    close('}');
}

void TextWriter::sort_members(const OpenObject& object) {
    const std::size_t count = m_members.size() - object.members;
    if (count < 2) return;
    const Member* members = m_members.data() + object.members;
    const auto key_of = [&](std::size_t i) {
        return std::string_view(m_keys).substr(members[i].key_begin, members[i].key_size);
    };
    // The common case: the record declared its members in byte order.
    bool ordered = true;
    // string_view compares chars as unsigned bytes, so a non-ASCII key sorts after all ASCII ones.
    for (std::size_t i = 1; i < count && ordered; ++i) ordered = key_of(i - 1) < key_of(i);
    if (ordered) return;

    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return key_of(a) < key_of(b); });
    // Each member's text runs up to the comma before the next one.
    const auto text_of = [&](std::size_t i) {
        // In `{"b":1,"a":2}` the members begin at 1 and 7, so the first ends at 6, where the comma
        // is. This relies on the compact one-character separator.
        const std::size_t end = i + 1 < count ? members[i + 1].text_begin - 1 : m_out.size();
        return std::string_view(m_out).substr(members[i].text_begin, end - members[i].text_begin);
    };
    // Assembled apart from m_out, because text_of returns views into it.
    std::string sorted;
    sorted.reserve(m_out.size() - members[0].text_begin);
    for (std::size_t n = 0; n < count; ++n) {
        if (n > 0) sorted += ',';
        sorted += text_of(order[n]);
    }
    // The same members and the same number of commas go back, so the length is unchanged and the
    // positions recorded for enclosing objects stay right.
    m_out.replace(members[0].text_begin, std::string::npos, sorted);
}

void TextWriter::begin_array() {
    before_value();
    m_out += '[';
    m_first.push_back(true);
}

void TextWriter::end_array() {
    close(']');
}

// Replays the tree through the other methods, so layout, sorting and float rules apply to it as
// well. It recurses once per nesting level.
void TextWriter::value(const nlohmann::json& value) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
        case Type::object:
            begin_object();
            for (const auto& [k, v] : value.items()) {
                key(k);
                this->value(v);
            }
            end_object();
            return;
        case Type::array:
            begin_array();
            for (const auto& element : value) this->value(element);
            end_array();
            return;
        case Type::string:
            return string(value.get_ref<const std::string&>());
        case Type::boolean:
            return boolean(value.get<bool>());
        case Type::number_integer:
            return integer(value.get<std::int64_t>());
        case Type::number_unsigned:
            return unsigned_integer(value.get<std::uint64_t>());
        case Type::number_float:
            return float64(value.get<double>());
        default:
            return null();
    }
}

}  // namespace tolvane::json
