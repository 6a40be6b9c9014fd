#pragma once
// The `limit` of autocomplete_prefix: a pointer-width count that travels as
// a plain JSON number.

#include "command/size_value.hpp"

namespace tolvane::autocomplete {

using WordLimit = command::SizeValue;

}  // namespace tolvane::autocomplete
