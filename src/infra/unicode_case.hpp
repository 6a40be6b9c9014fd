#pragma once
// Full Unicode lower-casing of UTF-8 text (root locale, one-to-many mappings
// included): "İ" becomes "i̇" and the KELVIN SIGN becomes "k". Invalid UTF-8
// sequences come back as U+FFFD. Any thread.

#include <string>
#include <string_view>

namespace tolvane {

std::string lower_case(std::string_view text);

}  // namespace tolvane
