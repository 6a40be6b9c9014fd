#pragma once
// A semantic version "MAJOR.MINOR.PATCH[-PRE][+BUILD]" (semver 2.0.0).
//
// Errors: parse_semantic_version fails with InvalidInput naming the text when
// it is not a semantic version (a part missing, a leading zero, an empty or
// non-alphanumeric identifier). Threads: plain values; any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::context {

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;  // empty: none; identifiers joined by "."
    std::string build;        // empty: none

    // The text it was parsed from.
    std::string to_string() const;

    bool operator==(const SemanticVersion&) const = default;
};

Result<SemanticVersion> parse_semantic_version(std::string_view text);

}  // namespace tolvane::context
