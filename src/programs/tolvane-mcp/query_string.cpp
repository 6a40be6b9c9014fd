/*
 * Builds a request target in one growing string: add and flag both let start write the separator,
 * the key and the equals sign, then append the value. The route and the keys go in as given, so
 * they must already be fit for a URL; values passed to add are encoded.
 */
#include "programs/tolvane-mcp/query_string.hpp"

#include "infra/ascii.hpp"

namespace tolvane::mcp {

namespace {

bool is_unreserved(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

}  // namespace

std::string encode_query_value(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        // Where char is signed, a byte such as 0xC3 would be negative and the shift below would
        // not give its high digit; as unsigned it becomes %C3.
        auto byte = static_cast<unsigned char>(c);
        if (is_unreserved(byte)) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(hex_digit(byte >> 4, HexCase::Upper));
            out.push_back(hex_digit(byte & 0x0F, HexCase::Upper));
        }
    }
    return out;
}

QueryString& QueryString::add(std::string_view key, std::string_view value) {
    start(key);
    m_target += encode_query_value(value);
    return *this;
}

QueryString& QueryString::flag(std::string_view key, bool on) {
    // A flag that is off leaves m_first alone, so the next key still gets the question mark.
    if (on) {
        start(key);
        m_target += "true";
    }
    return *this;
}

void QueryString::start(std::string_view key) {
    m_target += m_first ? '?' : '&';
    m_first = false;
    m_target += key;
    m_target += '=';
}

}  // namespace tolvane::mcp
