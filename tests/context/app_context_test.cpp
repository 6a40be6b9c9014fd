// The application context as start-up builds it.
#include "context/app_context.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "infra/http/server_url.hpp"
#include "infra/paths.hpp"

namespace tolvane::context {
namespace {

using nlohmann::json;

// The context is built on the first call and shared as a constant by the tests that read it, so
// none of them can disturb another. The reference stays good until the program ends.
const AppContext& built_context() {
    // Static, so that the lambda below can name it without a capture. It is declared before the
    // context and therefore destroyed after it, which matters because the context's assets refer
    // to this table.
    static const std::vector<EmbeddedAsset> no_assets;
    static const AppContext context = [] {
        auto built = build_app_context(FrontendAssets({no_assets, {}}));
        EXPECT_TRUE(built.has_value()) << built.error().display();
        return std::move(*built);
    }();
    return context;
}

struct SettingCase {
    std::string name;
    // A function rather than a value: the context is read while the case runs, not while the suite
    // is being registered.
    std::function<json(const AppContext&)> read;
    // JSON lets one case type hold texts, numbers, switches and lists. nlohmann/json compares
    // numbers by value across its number types, so the unsigned window count equals the plain
    // literal 1.
    json expected;

    friend void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }
};

class Configuration : public ::testing::TestWithParam<SettingCase> {};

TEST_P(Configuration, HoldsTheCompiledInValue) {
    EXPECT_EQ(GetParam().read(built_context()), GetParam().expected);
}

const MainWindowSettings& main_window(const AppContext& c) {
    return c.main_window();
}

INSTANTIATE_TEST_SUITE_P(
    Values, Configuration,
    ::testing::Values(
        SettingCase{"product_name", [](auto& c) { return json(c.configuration.product_name); },
                    "Tolvane"},
        SettingCase{"version", [](auto& c) { return json(c.configuration.version); }, "1.3.1"},
        SettingCase{"identifier", [](auto& c) { return json(c.configuration.identifier); },
                    std::string(paths::APP_IDENTIFIER)},
        SettingCase{"window_count", [](auto& c) { return json(c.configuration.windows.size()); },
                    1},
        SettingCase{"label", [](auto& c) { return json(main_window(c).label); }, "main"},
        SettingCase{"url", [](auto& c) { return json(main_window(c).url); }, "index.html"},
        SettingCase{"title", [](auto& c) { return json(main_window(c).title); }, "Tolvane"},
        SettingCase{"inner_size",
                    [](auto& c) {
                        // A brace list of plain values makes a JSON array, so both sizes are
                        // compared at once and in order: width 1280, then height 800.
                        return json{main_window(c).width, main_window(c).height};
                    },
                    json{1280.0, 800.0}},
        SettingCase{"min_inner_size",
                    [](auto& c) {
                        return json{main_window(c).min_width, main_window(c).min_height};
                    },
                    json{800.0, 600.0}},
        // Every switch of the ordinary, centred window with its inspector on.
        SettingCase{"switches",
                    [](auto& c) {
                        const MainWindowSettings& w = main_window(c);
                        // Compared by position with the expected list: twelve switches that are
                        // on, `center` to `drag_drop_enabled`, then seven that are off,
                        // `fullscreen` to `incognito`. A new switch must take the same place in
                        // both lists, because a failure prints values without names.
                        return json{w.center,       w.create,          w.devtools,
                                    w.resizable,    w.maximizable,     w.minimizable,
                                    w.closable,     w.decorations,     w.shadow,
                                    w.visible,      w.focus,           w.drag_drop_enabled,
                                    w.fullscreen,   w.maximized,       w.transparent,
                                    w.always_on_top, w.always_on_bottom, w.skip_taskbar,
                                    w.incognito};
                    },
                    json{true, true, true, true, true, true, true, true, true, true, true, true,
                         false, false, false, false, false, false, false}},
        SettingCase{"dev_url",
                    [](auto& c) {
                        const http::ServerUrl& url = c.configuration.build.dev_url;
                        // A missing port reads as 0 and fails the comparison with 1420 instead of
                        // throwing. The serialized form ends in a slash, the path of a URL that
                        // names none.
                        return json{url.scheme, url.host, url.port.value_or(0), url.serialize()};
                    },
                    json{"http", "localhost", 1420, "http://localhost:1420/"}},
        SettingCase{"frontend_dist", [](auto& c) { return json(c.configuration.build.frontend_dist); },
                    "../dist"},
        SettingCase{"icons", [](auto& c) { return json(c.configuration.bundle.icons); },
                    json{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                         "icons/icon.icns", "icons/icon.ico"}},
        SettingCase{"external_programs",
                    [](auto& c) { return json(c.configuration.bundle.external_programs); },
                    json{"binaries/tolvane-mcp", "binaries/tolvane-ffmpeg"}},
        SettingCase{"installed_program_names",
                    [](auto& c) {
                        // Starts as an array, because a default JSON value is null and would stay
                        // null if there were no names. The installed names lack the directory:
                        // `binaries/tolvane-mcp` becomes `tolvane-mcp`.
                        json names = json::array();
                        for (std::string_view name : c.configuration.bundle.installed_program_names()) {
                            names.push_back(name);
                        }
                        return names;
                    },
                    json{"tolvane-mcp", "tolvane-ffmpeg"}},
        SettingCase{"access_table",
                    [](auto& c) {
                        return json{c.access_table.allowed_key_count(), c.access_table.grant_count()};
                    },
                    json{108, 197}}));

TEST(AppContext, KeepsItsOwnCopyOfTheAssetDescriptor) {
    std::vector<EmbeddedAsset> table = {{"/index.html", "text/html", "x"}};
    auto built = build_app_context(FrontendAssets({table, {}}));
    ASSERT_TRUE(built.has_value());
    table.clear();  // the caller's descriptor goes; the context's copy still names the table
    ASSERT_NE(built->assets, nullptr);
    // The caller's vector has size 0 by now, so a count of 1 can only come from the descriptor the
    // context keeps.
    EXPECT_EQ(built->assets->assets().size(), 1u);
}

TEST(PackageDescription, NamesTheProductAndItsParsedVersion) {
    const PackageDescription& package = built_context().package;
    EXPECT_EQ(package.name, "Tolvane");
    // The version is compared as parsed numbers and then written back as text: 1, 3 and 1 give
    // `1.3.1`. The `version` case above expects that text too, so a new release changes all three
    // expectations.
    EXPECT_EQ(package.version, (SemanticVersion{1, 3, 1, "", ""}));
    EXPECT_EQ(package.version.to_string(), "1.3.1");
    EXPECT_EQ(package.authors.size(), 12u);
    EXPECT_EQ(package.description, "Tolvane");
    EXPECT_EQ(package.build_package_name, "Tolvane");
}

// Comparing whole key sets reports an unexpected key as well as a missing one. Meant for objects:
// for an array, `items()` would yield the indices as keys.
std::set<std::string> keys_of(const json& object) {
    std::set<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.insert(key);
    return keys;
}

// A plugin that gains settings fails here until its name is added to the set.
TEST(PluginSettings, HoldExactlyTheUpdaterAndDeepLinks) {
    const PluginSettings& plugins = built_context().configuration.plugins;
    std::set<std::string> names;
    for (const auto& [name, settings] : plugins) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"updater", "deep-link"}));
}

TEST(PluginSettings, UpdaterHasOneHttpsEndpointAndTheKey) {
    const json& updater = built_context().configuration.plugins.at("updater");
    ASSERT_TRUE(updater.is_object());
    EXPECT_EQ(keys_of(updater), (std::set<std::string>{"endpoints", "pubkey"}));
    ASSERT_TRUE(updater["endpoints"].is_array());
    ASSERT_EQ(updater["endpoints"].size(), 1u);
    const std::string endpoint = updater["endpoints"][0].get<std::string>();
    EXPECT_TRUE(endpoint.starts_with("https://")) << endpoint;
    // The two text checks leave the host between them open, and would pass even with nothing
    // there. Parsing the endpoint and asking for a host closes that gap.
    EXPECT_TRUE(endpoint.ends_with("/updates/linux-cuda/latest.json")) << endpoint;
    const auto url = http::parse_server_url(endpoint);
    ASSERT_TRUE(url.has_value()) << url.error().reason;
    EXPECT_FALSE(url->host.empty());
    // Empty in a build without a release signer; otherwise a minisign public key file.
    ASSERT_TRUE(updater["pubkey"].is_string());
    const std::string pubkey = updater["pubkey"].get<std::string>();
    // Two lengths pass, 0 and 152. A key with a stray newline at its end would have 153 characters
    // and fail.
    EXPECT_TRUE(pubkey.empty() || pubkey.size() == 152u) << pubkey;
}

TEST(PluginSettings, DeepLinksAreForMobileOnly) {
    const json& deep_link = built_context().configuration.plugins.at("deep-link");
    EXPECT_EQ(keys_of(deep_link), std::set<std::string>{"mobile"});
    const json& mobile = deep_link.at("mobile");
    // Stops the test on a wrong count, because indexing a constant JSON array past its end is
    // undefined and entries 0 and 1 are read below.
    ASSERT_EQ(mobile.size(), 2u);

    const json& app_link = mobile[0];
    EXPECT_EQ(keys_of(app_link),
              (std::set<std::string>{"appLink", "host", "pathPrefix", "scheme"}));
    EXPECT_EQ(app_link["appLink"], true);
    EXPECT_FALSE(app_link["host"].get<std::string>().empty());
    // `json{"/"}` is an array with one element, not the text itself: the prefixes and the schemes
    // are lists.
    EXPECT_EQ(app_link["pathPrefix"], json{"/"});
    EXPECT_EQ(app_link["scheme"], json{"https"});

    // The whole entry is compared, so an `appLink` key turning up in it would fail. The outer
    // pairs form an object, while the inner braces make `scheme` a list of one.
    EXPECT_EQ(mobile[1], (json{{"host", "app"}, {"scheme", {"tolvane-studio"}}}));
}

TEST(PluginSettings, AnAppSchemeLinkIsTheSecondEntry) {
    const json& entry = built_context().configuration.plugins.at("deep-link")["mobile"][1];
    const std::string link = "tolvane-studio://app/project/42";
    ASSERT_EQ(entry["scheme"].size(), 1u);
    const std::string prefix =
        entry["scheme"][0].get<std::string>() + "://" + entry["host"].get<std::string>() + "/";
    EXPECT_TRUE(link.starts_with(prefix)) << prefix;
}

TEST(PluginSettings, DecodeBackIntoTheirRecords) {
    const PluginSettings& plugins = built_context().configuration.plugins;
    // Spelled out from `tolvane` because the using-declaration above makes a bare `json` name the
    // nlohmann type, which hides the namespace that holds `from_value`.
    const auto updater = tolvane::json::from_value<UpdaterPluginConfig>(plugins.at("updater"));
    ASSERT_TRUE(updater.has_value());
    EXPECT_EQ(updater->endpoints.size(), 1u);
    const auto deep_link = tolvane::json::from_value<DeepLinkPluginConfig>(plugins.at("deep-link"));
    ASSERT_TRUE(deep_link.has_value());
    // The second entry has no `appLink` key, and that must decode as no value rather than as
    // false.
    EXPECT_EQ(deep_link->mobile.at(1).app_link, std::nullopt);
    EXPECT_EQ(deep_link->mobile.at(0).path_prefix, std::vector<std::string>{"/"});
}

}  // namespace
}  // namespace tolvane::context
