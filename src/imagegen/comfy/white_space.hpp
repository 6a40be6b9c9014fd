#pragma once
// Trimming by the Unicode White_Space property (U+0009-000D, U+0020, U+0085,
// U+00A0, U+1680, U+2000-200A, U+2028, U+2029, U+202F, U+205F, U+3000),
// matched on the UTF-8 bytes: node titles, workflow names, the typed address
// and model names are all trimmed this way. Pure; any thread.

#include <string_view>

namespace tolvane::imagegen::comfy {

std::string_view trim_white_space(std::string_view text);

}  // namespace tolvane::imagegen::comfy
