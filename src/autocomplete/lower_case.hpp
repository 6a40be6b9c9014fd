#pragma once
// Full Unicode lower-casing (root locale, one-to-many mappings included) of
// UTF-8 text, for the typed prefix and the project's words: "İ" becomes "i̇"
// and the KELVIN SIGN becomes "k". The one place this module calls ICU.
// Invalid UTF-8 sequences come back as U+FFFD. Any thread.

#include <string>
#include <string_view>

namespace tolvane::autocomplete {

std::string lower_case(std::string_view text);

}  // namespace tolvane::autocomplete
