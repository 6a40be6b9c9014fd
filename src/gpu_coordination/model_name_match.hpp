#pragma once
// Whether a model a backend lists is the model a provider is configured
// with: both names trimmed of Unicode white space, ASCII letters lower-cased
// and one trailing ":latest" dropped, then compared byte for byte. A blank
// listed name matches nothing.
//
// Pure; any thread.

#include <string_view>

namespace tolvane::gpu_coordination {

bool text_equals(std::string_view listed, std::string_view wanted);

}  // namespace tolvane::gpu_coordination
