#pragma once
// The one wrapper of PCRE2. Patterns are UTF-8, "." stops only at a line feed
// and "$" matches only at the very end of the subject. A compiled Regex is
// immutable: share it read-only between threads (each call makes its own
// match state).
//
// Errors: a subject that is not valid UTF-8, or a match that exhausts PCRE2's
// limits, reads as "no match"; nothing here throws.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::regex {

// One match: the whole matched text and its capture groups (an unset group
// reads as empty).
class Match {
public:
    Match(std::string_view subject, std::vector<std::size_t> offsets)
        : m_subject(subject), m_offsets(std::move(offsets)) {}

    std::string_view whole() const { return group(0); }
    std::string_view group(std::size_t index) const;
    std::size_t begin() const { return m_offsets[0]; }
    std::size_t end() const { return m_offsets[1]; }

private:
    std::string_view m_subject;
    std::vector<std::size_t> m_offsets;  // start, end pairs per group
};

class Regex {
public:
    // For patterns written in the source: a pattern that does not compile is a
    // programmer's mistake, and the program stops with PCRE2's message.
    static Regex compile_constant(std::string_view pattern);

    // The leftmost match at or after `start`, if any.
    std::optional<Match> find(std::string_view subject, std::size_t start = 0) const;
    bool is_match(std::string_view subject) const { return find(subject).has_value(); }

    // Replaces every non-overlapping match, left to right, by what `replace`
    // appends to `out`; text between matches is copied unchanged.
    using Replacer = std::function<void(const Match& match, std::string& out)>;
    std::string replace_all(std::string_view subject, const Replacer& replace) const;

private:
    struct CodeDeleter {
        void operator()(void* code) const;
    };
    explicit Regex(void* code) : m_code(code) {}

    std::unique_ptr<void, CodeDeleter> m_code;  // pcre2_code_8
};

}  // namespace tolvane::regex
