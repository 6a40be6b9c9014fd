#pragma once
// Who the application is, as compiled in: the source of the configuration's
// product name and of the version its package description is parsed from.

#include <string_view>

namespace tolvane::context {

inline constexpr std::string_view PRODUCT_NAME = "Tolvane";
inline constexpr std::string_view PRODUCT_VERSION = "1.3.1";

}  // namespace tolvane::context
