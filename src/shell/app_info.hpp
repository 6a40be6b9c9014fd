#pragma once
// Who the application says it is: to the interface, to automation clients
// and in the window title.

#include <string_view>

namespace tolvane::shell {

inline constexpr std::string_view PRODUCT_NAME = "Tolvane";
inline constexpr std::string_view PRODUCT_VERSION = "1.3.1";
inline constexpr int PRODUCT_VERSION_MAJOR = 1;
inline constexpr int PRODUCT_VERSION_MINOR = 3;
inline constexpr int PRODUCT_VERSION_PATCH = 1;

}  // namespace tolvane::shell
