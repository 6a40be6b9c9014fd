#pragma once
// The settings handed unchanged to the shell's facilities, by facility name:
// the updater's manifest endpoint and verification key, and the deep links
// the application declares (for mobile platforms only: on the desktop no
// scheme is registered). The objects are the encodings of the records below.
//
// Threads: plain values; any thread.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "infra/json/codec.hpp"

namespace tolvane::context {

inline constexpr std::string_view UPDATER_PLUGIN = "updater";
inline constexpr std::string_view DEEP_LINK_PLUGIN = "deep-link";

struct UpdaterPluginConfig {
    std::vector<std::string> endpoints;  // the update manifest's URL
    std::string pubkey;                  // Base64 of a minisign public key file; may be empty
};
BOOST_DESCRIBE_STRUCT(UpdaterPluginConfig, (), (endpoints, pubkey))

// A link the application answers: a scheme (and host) of its own, or an
// HTTPS app link of the studio's web host covering the listed path prefixes.
struct MobileDeepLink {
    std::optional<bool> app_link;
    std::string host;
    std::optional<std::vector<std::string>> path_prefix;
    std::vector<std::string> scheme;
};
BOOST_DESCRIBE_STRUCT(MobileDeepLink, (), (app_link, host, path_prefix, scheme))

constexpr auto json_record(std::type_identity<MobileDeepLink>) {
    return json::record({.casing = json::Casing::Camel},
                        json::field("app_link", json::Flag::SkipIfAbsent),
                        json::field("path_prefix", json::Flag::SkipIfAbsent));
}

struct DeepLinkPluginConfig {
    std::vector<MobileDeepLink> mobile;
};
BOOST_DESCRIBE_STRUCT(DeepLinkPluginConfig, (), (mobile))

using PluginSettings = std::unordered_map<std::string, nlohmann::json>;

// "updater" and "deep-link", from the build's settings.
PluginSettings plugin_settings();

}  // namespace tolvane::context
