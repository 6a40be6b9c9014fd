#pragma once
// The application configuration: who the application is, its one window,
// its security policy, where its interface comes from, how it is packaged
// and what its facilities are given. No tray icon and no executable name of
// its own are configured.

#include <string>
#include <vector>

#include "context/build_settings.hpp"
#include "context/bundle_settings.hpp"
#include "context/main_window_settings.hpp"
#include "context/plugin_settings.hpp"
#include "context/security_policy.hpp"

namespace tolvane::context {

struct AppConfiguration {
    std::string product_name;
    std::string version;
    std::string identifier;  // names the application directory
    std::vector<MainWindowSettings> windows;
    SecurityPolicy security;
    BuildSettings build;
    BundleSettings bundle;
    PluginSettings plugins;
};

}  // namespace tolvane::context
