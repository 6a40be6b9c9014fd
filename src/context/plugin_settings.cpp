/*
 * Builds the updater and deep-link configurations as typed structs, converts them to JSON values
 * and stores each under its plugin's name.
 */
#include "context/plugin_settings.hpp"

namespace tolvane::context {
namespace {

// Build settings (src/context/CMakeLists.txt).
constexpr std::string_view UPDATE_ENDPOINT = TOLVANE_UPDATE_ENDPOINT;
// These macros must expand to string literals; the build stops if one is undefined.
constexpr std::string_view UPDATE_PUBKEY = TOLVANE_UPDATE_PUBKEY;
constexpr std::string_view APP_LINK_HOST = TOLVANE_APP_LINK_HOST;

// Used with the host below for the second deep-link entry only; the first uses https and the host
// from the build settings.
constexpr std::string_view APP_SCHEME = "tolvane-studio";
constexpr std::string_view APP_SCHEME_HOST = "app";

}  // namespace

PluginSettings plugin_settings() {
    const UpdaterPluginConfig updater{
        .endpoints = {std::string(UPDATE_ENDPOINT)},
        .pubkey = std::string(UPDATE_PUBKEY),
    };
    // The first entry covers web links on the configured host, with "/" as its path prefix. The
    // second covers the application's own scheme and leaves app_link and path_prefix unset, which
    // is distinct from false or an empty list.
    const DeepLinkPluginConfig deep_link{.mobile = {
                                             MobileDeepLink{
                                                 .app_link = true,
                                                 .host = std::string(APP_LINK_HOST),
                                                 .path_prefix = std::vector<std::string>{"/"},
                                                 .scheme = {"https"},
                                             },
                                             MobileDeepLink{
                                                 .app_link = std::nullopt,
                                                 .host = std::string(APP_SCHEME_HOST),
                                                 .path_prefix = std::nullopt,
                                                 .scheme = {std::string(APP_SCHEME)},
                                             },
                                         }};
    PluginSettings plugins;
    plugins.emplace(UPDATER_PLUGIN, json::to_value(updater));
    plugins.emplace(DEEP_LINK_PLUGIN, json::to_value(deep_link));
    return plugins;
}

}  // namespace tolvane::context
