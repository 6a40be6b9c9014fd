/*
 * Matches text against what the writers would emit, copying each matched piece to the output and
 * moving m_at past it. Each matching step checks its whole piece before changing either, so after
 * a false the caller can try an alternative at the same place. Numbers are matched by parsing a
 * token, writing the value again and comparing the two texts. Once an object has been copied,
 * order_members rearranges its members inside the output.
 */
#include "infra/json/written_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "infra/json/number_text.hpp"
#include "infra/json/utf8.hpp"

namespace tolvane::json::detail {

namespace {

// Bytes the writers put into a string literal as they are.
constexpr auto PLAIN = [] {
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x80; ++c) table[c] = c != '"' && c != '\\';
    return table;
}();

bool is_number_char(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

int lower_hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The length of the escape at `at` (just after its backslash) when it is the
// one the writers write for its character, else 0: the short forms for the
// characters that have one, \u00xx in lower case for the other control
// characters, and nothing else.
std::size_t written_escape_length(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    switch (text[at]) {
        case '"':
        case '\\':
        case 'n':
        case 't':
        case 'r':
        case 'b':
        case 'f':
            return 1;
        case 'u':
            break;
        default:
            return 0;
    }
    if (text.size() - at < 5 || text[at + 1] != '0' || text[at + 2] != '0') return 0;
    const int high = lower_hex_value(text[at + 3]);
    const int low = lower_hex_value(text[at + 4]);
    if (high < 0 || low < 0) return 0;
    const int c = high * 16 + low;
    const bool has_short_form = c == '\b' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
    return c < 0x20 && !has_short_form ? 5 : 0;
}

}  // namespace

bool WrittenText::take(std::string_view bytes) {
    if (m_text.substr(m_at, bytes.size()) != bytes) return false;
    m_out += bytes;
    m_at += bytes.size();
    return true;
}

bool WrittenText::take_member_key(bool first, std::string_view bytes) {
    const std::size_t comma = first ? 0 : 1;
    // Comma and key are taken together or not at all, so when an optional member is absent the
    // comma is still there for the next key tried.
    if (!first && (m_at >= m_text.size() || m_text[m_at] != ',')) return false;
    if (m_text.substr(m_at + comma, bytes.size()) != bytes) return false;
    m_out.append(m_text, m_at, comma + bytes.size());
    m_at += comma + bytes.size();
    return true;
}

bool WrittenText::string_literal() {
    if (m_at >= m_text.size() || m_text[m_at] != '"') return false;
    std::size_t i = m_at + 1;
    while (true) {
        if (i >= m_text.size()) return false;
        const auto c = static_cast<unsigned char>(m_text[i]);
        if (PLAIN[c]) {
            ++i;
        } else if (c == '"') {
            break;
        } else if (c == '\\') {
            const std::size_t escape = written_escape_length(m_text, i + 1);
            if (escape == 0) return false;
            i += 1 + escape;
        } else if (c >= 0x80) {
            const std::size_t sequence = valid_sequence_length(m_text, i);
            if (sequence == 0) return false;
            i += sequence;
        } else {
            return false;  // a control character the writers escape
        }
    }
    m_out.append(m_text, m_at, i + 1 - m_at);
    m_at = i + 1;
    return true;
}

bool WrittenText::real() {
    const std::string_view token = number_token();
    double value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    // number_token gathers characters without checking their order: for 1-2, from_chars stops
    // after the 1 and the end check refuses the token.
    if (error != std::errc{} || end != token.data() + token.size()) return false;
    std::string written;
    append_f64(written, value);
    return copy_if_equal(token, written);
}

std::string_view WrittenText::number_token() const {
    std::size_t end = m_at;
    while (end < m_text.size() && is_number_char(m_text[end])) ++end;
    return m_text.substr(m_at, end - m_at);
}

// Parsing alone accepts several spellings of one number. The integer token 007 parses to 7, whose
// written text is 7, so the comparison refuses it.
bool WrittenText::copy_if_equal(std::string_view token, std::string_view canonical) {
    if (token.empty() || token != canonical) return false;
    m_out += token;
    m_at += token.size();
    return true;
}

// Needs at least one member. With an output of {"b":1,"a":2}, the members span 1 to 6 and 7 to 12
// with ranks 1 and 0, so bytes 1 to 12 become "a":2,"b":1. The length does not change, so
// positions outside that span stay right.
void WrittenText::order_members(std::span<const CopiedMember> members) {
    m_ranked.clear();
    for (const CopiedMember& member : members) m_ranked.push_back(&member);
    std::sort(m_ranked.begin(), m_ranked.end(),
              [](const CopiedMember* a, const CopiedMember* b) { return a->rank < b->rank; });
    const std::size_t begin = members.front().begin;
    const std::size_t end = members.back().end;
    m_scratch.clear();
    for (const CopiedMember* member : m_ranked) {
        if (!m_scratch.empty()) m_scratch += ',';
        m_scratch.append(m_out, member->begin, member->end - member->begin);
    }
    m_out.replace(begin, end - begin, m_scratch);
}

}  // namespace tolvane::json::detail
