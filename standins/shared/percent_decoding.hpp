#pragma once
// Percent-decoding of the texts a request's target carries: path segments
// ("%2F" stays inside its segment until decoded) and query values (where "+"
// also stands for a blank). A "%" not followed by two hexadecimal digits is
// kept as it is, as lenient servers do. Never fails; any thread.

#include <string>
#include <string_view>

namespace tolvane::standins {

enum class PlusIsBlank { No, Yes };

std::string percent_decode(std::string_view text, PlusIsBlank plus);

}  // namespace tolvane::standins
