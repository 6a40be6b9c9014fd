#pragma once
// The whole-number values of a stand-in program's options.
//
// Errors: "<option> needs a whole number from <low> to <high>, not \"<text>\"".

#include <string_view>

#include "infra/result.hpp"

namespace tolvane::standins {

TextResult<long long> whole_number_option(std::string_view option, std::string_view text,
                                          long long low, long long high);

}  // namespace tolvane::standins
