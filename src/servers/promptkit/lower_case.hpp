#pragma once
// Full Unicode lower-casing of UTF-8 text (root locale, one to many mappings
// included): "İ" becomes "i̇" and the KELVIN SIGN becomes "k". The one place
// the prompt kit calls ICU's case mapping.

#include <string>
#include <string_view>

namespace tolvane::promptkit {

// Invalid UTF-8 sequences come back as U+FFFD.
std::string lower_case(std::string_view text);

}  // namespace tolvane::promptkit
