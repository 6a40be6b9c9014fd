// The Fountain parser on any text: a screenplay file is whatever the user
// (or another program) wrote.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "documents/fountain_parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tolvane::documents::fountain::parse_fountain(text);
    return 0;
}
