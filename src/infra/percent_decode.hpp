#pragma once
// Percent-decoding of URL text: "%" and two hexadecimal digits (either case)
// become the byte they name; any other character, a "%" without two digits
// after it included, stays as it is. The bytes come out as they were named,
// valid UTF-8 or not. Form encoding also reads "+" as a space.
// Pure; any thread.

#include <string>
#include <string_view>

namespace tolvane {

enum class PlusSign { Kept, Space };

std::string percent_decode(std::string_view text, PlusSign plus = PlusSign::Kept);

}  // namespace tolvane
