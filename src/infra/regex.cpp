/*
 * Wraps PCRE2 for patterns built into the program and subjects in UTF-8. A pattern is compiled
 * once, and a bad one stops the program; find() and replace_all() then create match data of their
 * own per call and run it through match_at(). Positions are byte offsets into the subject, kept as
 * pairs of start and end, with the whole match as pair 0.
 */
#include "infra/regex.hpp"

// Has to precede the include: pcre2.h uses it to map the generic names to the 8-bit library.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdio>
#include <cstdlib>

namespace tolvane::regex {

namespace {

pcre2_code* as_code(void* code) {
    return static_cast<pcre2_code*>(code);
}

struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;

// Runs one match; on success returns the group offsets, else nothing.
std::optional<std::vector<std::size_t>> match_at(pcre2_code* code, pcre2_match_data* data,
                                                 std::string_view subject, std::size_t start,
                                                 uint32_t options) {
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                               start, options, data, nullptr);
    // Negative codes cover both no match and an error, such as a subject that is not valid UTF-8,
    // so callers see the two alike. Zero would mean too few offset pairs, but the match data is
    // sized from the pattern.
    if (rc <= 0) return std::nullopt;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    // rc is one more than the highest group that took part, so later groups have no offsets. For
    // "(a)|(b)" on "a", rc is 2 and four offsets are kept.
    std::vector<std::size_t> offsets(ovector, ovector + 2 * static_cast<std::size_t>(rc));
    return offsets;
}

}  // namespace

std::string_view Match::group(std::size_t index) const {
    // Covers groups the pattern lacks and trailing ones that did not take part: with four offsets,
    // group 2 would need index 5 and comes back empty.
    if (2 * index + 1 >= m_offsets.size()) return {};
    const std::size_t from = m_offsets[2 * index];
    const std::size_t to = m_offsets[2 * index + 1];
    // A group skipped before a later one that matched has a pair, but an unset one.
    if (from == PCRE2_UNSET || to < from) return {};
    return m_subject.substr(from, to - from);
}

void Regex::CodeDeleter::operator()(void* code) const {
    pcre2_code_free(as_code(code));
}

Regex Regex::compile_constant(std::string_view pattern) {
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    // Fixes the newline to LF, whatever default the library was built with.
    pcre2_set_newline(context, PCRE2_NEWLINE_LF);
    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    // With PCRE2_DOLLAR_ENDONLY, "$" matches at the very end of the subject and not before a final
    // newline, unless the pattern turns on multiline mode.
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                      PCRE2_UTF | PCRE2_DOLLAR_ENDONLY, &error_code, &error_offset, context);
    pcre2_compile_context_free(context);
    if (!code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error_code, message, sizeof message);
        std::fprintf(stderr, "invalid regular expression /%.*s/ at %zu: %s\n",
                     static_cast<int>(pattern.size()), pattern.data(), error_offset,
                     reinterpret_cast<const char*>(message));
        std::abort();
    }
    // JIT is an optimisation only; the interpreter serves where it is missing.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    return Regex(code);
}

std::optional<Match> Regex::find(std::string_view subject, std::size_t start) const {
    if (start > subject.size()) return std::nullopt;
    MatchData data(pcre2_match_data_create_from_pattern(as_code(m_code.get()), nullptr));
    if (!data) return std::nullopt;
    // The whole subject is passed with an offset, so lookbehind and "^" still see the text before
    // start. An offset in the middle of a character makes the match fail.
    auto offsets = match_at(as_code(m_code.get()), data.get(), subject, start, 0);
    if (!offsets) return std::nullopt;
    return Match(subject, std::move(*offsets));
}

// Up to copied, the subject has been dealt with in out; start is where the next search begins. The
// replacer appends to out itself. Without a match the result equals the subject.
std::string Regex::replace_all(std::string_view subject, const Replacer& replace) const {
    MatchData data(pcre2_match_data_create_from_pattern(as_code(m_code.get()), nullptr));
    if (!data) return std::string(subject);
    std::string out;
    out.reserve(subject.size());
    std::size_t copied = 0;
    std::size_t start = 0;
    uint32_t options = 0;  // the UTF check runs once, on the first match
    // Equality is allowed so that an empty match at the very end is found: replacing "x*" by "-"
    // in "ab" gives "-a-b-".
    while (start <= subject.size()) {
        auto offsets = match_at(as_code(m_code.get()), data.get(), subject, start, options);
        if (!offsets) break;
        // Skipping the check is valid because the subject stays the same and start stays on a
        // character boundary.
        options = PCRE2_NO_UTF_CHECK;
        const Match match(subject, std::move(*offsets));
        out.append(subject.substr(copied, match.begin() - copied));
        replace(match, out);
        copied = match.end();
        if (match.end() == match.begin()) {
            // An empty match: step over one whole character so the scan moves on.
            if (match.end() >= subject.size()) break;
            std::size_t next = match.end() + 1;
            while (next < subject.size() &&
                   (static_cast<unsigned char>(subject[next]) & 0xC0) == 0x80)
                ++next;
            out.append(subject.substr(match.end(), next - match.end()));
            copied = next;
            start = next;
        } else {
            start = match.end();
        }
    }
    // Adds the rest after the last match, which is empty when the scan reached the end.
    out.append(subject.substr(copied));
    return out;
}

}  // namespace tolvane::regex
