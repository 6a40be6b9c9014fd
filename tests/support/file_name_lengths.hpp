#pragma once
// File names of an exact length in bytes, made of one character repeated, for
// the tables that walk names up to the file system's 255-byte limit.

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::testing {

struct NamedLength {
    std::string label;  // e.g. "cjk_255", for a test's name
    std::string name;
};

inline void PrintTo(const NamedLength& named, std::ostream* out) {
    *out << named.label;
}

// `character` (one UTF-8 character) repeated, then ASCII "x" up to `bytes`
// less the extension's bytes, then the extension (with its dot, or empty).
std::string name_of_bytes(std::string_view character, std::size_t bytes,
                          std::string_view extension = "");

// Names of 1 to 255 bytes in ASCII and in two-, three- and four-byte
// characters, around the lengths where a temporary's name stops fitting.
std::vector<NamedLength> names_up_to_the_limit(std::string_view extension = "");

}  // namespace tolvane::testing
