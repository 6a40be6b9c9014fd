#include "infra/json/failure.hpp"

namespace tolvane::json {

namespace {

// Appending, rather than `"literal" + std::string`, keeps g++ 12's -Wrestrict
// false positive out of optimised builds.
void append_quoted_name(std::string& out, std::string_view name) {
    out += '`';
    out += name;
    out += '`';
}

std::string with_name(std::string_view prefix, std::string_view name) {
    std::string out(prefix);
    append_quoted_name(out, name);
    return out;
}

}  // namespace

void fail(std::string message) {
    throw Failure{std::move(message)};
}

std::string missing_field(std::string_view key) {
    return with_name("missing field ", key);
}

std::string duplicate_field(std::string_view key) {
    return with_name("duplicate field ", key);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
    std::string out = "invalid length ";
    out += std::to_string(length);
    out += ", expected ";
    out += expected;
    return out;
}

std::string unknown_variant(std::string_view value, std::span<const std::string_view> names) {
    std::string out = with_name("unknown variant ", value);
    if (names.empty()) return out += ", there are no variants";
    out += ", expected ";
    if (names.size() > 2) out += "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += names.size() == 2 ? " or " : ", ";
        append_quoted_name(out, names[i]);
    }
    return out;
}

}  // namespace tolvane::json
