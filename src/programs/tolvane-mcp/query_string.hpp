#pragma once
// Request targets with a query string, as the tools that read with GET write
// them: keys in the tool's order, every value percent-encoded.

#include <string>
#include <string_view>

namespace tolvane::mcp {

// Each byte of the value's UTF-8 form that is an ASCII letter, digit or one of
// "-._~" is kept; every other byte becomes "%" and two upper-case hex digits.
std::string encode_query_value(std::string_view value);

class QueryString {
public:
    explicit QueryString(std::string_view route) : m_target(route) {}

    // Appends "?key=value" first, "&key=value" afterwards, the value encoded.
    QueryString& add(std::string_view key, std::string_view value);
    // A boolean flag travels only when true, as "=true".
    QueryString& flag(std::string_view key, bool on);

    const std::string& target() const { return m_target; }

private:
    void start(std::string_view key);

    std::string m_target;
    bool m_first = true;
};

}  // namespace tolvane::mcp
