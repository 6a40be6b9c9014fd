#pragma once
// What this copy of the application is, and who is responsible for updating
// it. The updater needs all three fields to decide between installing an
// update itself and telling the user to run their package manager. Plain
// strings: a value outside the known lists is passed through unchanged.

#include <string>
#include <type_traits>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"

namespace tolvane::ipc {

struct InstallInfo {
    // "cpu" or "cuda".
    std::string edition;
    // "deb", "rpm", "appimage", "app" or "unknown".
    std::string bundle_type;
    // "apt-repo", "deb", "aur", "macos", "none" or "unknown".
    std::string install_source;
};
BOOST_DESCRIBE_STRUCT(InstallInfo, (), (edition, bundle_type, install_source))

constexpr auto json_record(std::type_identity<InstallInfo>) {
    return json::record({.casing = json::Casing::Camel});
}

}  // namespace tolvane::ipc
