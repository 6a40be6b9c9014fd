#pragma once
// An absolute URL of the form scheme "://" host [":" port] [path], split into
// its parts: the development server's address and the links the deep-link
// settings describe.
//
// Errors: parse_url fails with InvalidInput naming the text when the scheme
// is missing or malformed, the host is empty or holds user information, or
// the port is not a number from 1 to 65535. Threads: any.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::context {

struct Url {
    std::string scheme;  // lower case
    std::string host;    // lower case
    std::optional<std::uint16_t> port;
    std::string path;  // "/" when none is given; query and fragment included

    bool operator==(const Url&) const = default;
};

Result<Url> parse_url(std::string_view text);

}  // namespace tolvane::context
