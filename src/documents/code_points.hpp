#pragma once
// Walking UTF-8 text one code point at a time, in both directions. An invalid
// sequence reads as INVALID_CODE_POINT and is stepped over as a whole.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tolvane::documents {

using CodePoint = std::int32_t;  // ICU's UChar32
inline constexpr CodePoint INVALID_CODE_POINT = -1;

// The code point at `offset`; `offset` moves past it.
CodePoint next_code_point(std::string_view text, std::size_t& offset);
// The code point that ends at `offset`; `offset` moves to its start.
CodePoint previous_code_point(std::string_view text, std::size_t& offset);

}  // namespace tolvane::documents
