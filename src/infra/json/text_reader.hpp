#pragma once
// The streaming reader over JSON text. It reports each failure at the line
// and column of the last character it had consumed when it noticed it.

#include <cstddef>
#include <string>
#include <string_view>

#include "infra/json/failure.hpp"
#include "infra/json/lone_surrogates.hpp"
#include "infra/json/mismatch.hpp"
#include "infra/json/reader.hpp"
#include "infra/json/spent_text.hpp"

namespace tolvane::json {

class TextReader final : public Reader {
public:
    // With `spent`, the text is spent as its strings are read (spent_text.hpp).
    TextReader(std::string_view text, LoneSurrogates lone, SpentText* spent = nullptr)
        : m_text(text), m_lone(lone), m_spent(spent) {}

    bool read_bool() override;
    std::int64_t read_int(IntKind kind) override;
    std::uint64_t read_uint(IntKind kind) override;
    double read_float(bool single_precision) override;
    void read_string(std::string& out, std::string_view expected) override;
    bool read_null() override;
    void read_unit() override;
    void read_container(Visitor& visitor, Accept accept, std::string_view expected) override;
    std::size_t read_enum(std::span<const std::string_view> names) override;
    void read_value(nlohmann::json& out) override;
    [[noreturn]] void fail_here(std::string message) override;

    // One value read as read_value reads it, refused where that refuses it
    // with the same text at the same position, but kept nowhere: what it holds
    // at a time is the keys of the objects open there and one scalar.
    void check_value();

    // One value's syntax, a repeated key allowed, checked and kept nowhere.
    void pass_value() { skip(); }

    // Only whitespace may follow the value.
    void finish();

private:
    friend class TextMap;
    friend class TextSeq;

    int peek_non_space();
    // The next character past white space; the end of the text fails.
    int peek_value();
    // Past the `,` before any element but the first: false at `Close` (`}` or
    // `]`), else true with the element next (a trailing comma or the end fails).
    template <char Close>
    bool next_element(bool& first);
    [[noreturn]] void error(std::string message) const;       // at the last consumed character
    [[noreturn]] void peek_error(std::string message) const;  // at the next one
    [[noreturn]] void invalid_type_here(std::string_view expected);
    void position(std::size_t index, std::size_t& line, std::size_t& column) const;
    void ident(std::string_view rest);
    // The null, true or false whose first character `first` is next.
    void literal(int first);
    // Where the number that is next lies, its syntax checked and consumed.
    struct NumberSpan {
        std::size_t start = 0;
        std::size_t integer_end = 0;
        bool negative = false;
        bool fractional = false;
        bool negative_exponent = false;
    };
    NumberSpan number_span();
    Number number(bool single_precision);
    // A number that fits `kind`.
    Number integer(IntKind kind);
    // The string whose opening quote is next, into `out` (cleared first),
    // spending the text as it goes when `spent` is given.
    void quoted(std::string& out, SpentText* spent = nullptr);
    // The same string checked as quoted() checks it, its text kept nowhere.
    void pass_string();
    class PassedText;
    // `Out` is a std::string or a PassedText.
    template <class Out>
    void string_body(Out& out, SpentText* spent);
    // Where the character that `at` lies in starts, if it starts at `start`
    // or after: `at` itself for a first byte.
    std::size_t character_start(std::size_t start, std::size_t at) const;
    void escape(std::string& out);
    unsigned hex4();
    // The trailing surrogate of an escape `\uXXXX` that is next, consumed;
    // nothing consumed when something else is next.
    bool take_trailing_surrogate(unsigned& low);
    void skip();
    // An object's key and its colon, kept nowhere.
    void skip_key();
    void enter();
    void parse_colon();

    std::string_view m_text;
    LoneSurrogates m_lone;
    SpentText* m_spent;
    std::size_t m_index = 0;
    int m_depth_left = 128;
    std::string m_scratch;
};

}  // namespace tolvane::json
