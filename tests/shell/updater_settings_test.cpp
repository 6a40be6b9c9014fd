// The updater takes its settings from the application context.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/app_context.hpp"
#include "shell/updater.hpp"

namespace tolvane::shell {
namespace {

// Builds a real application context with no frontend assets. The empty list is static so that it
// outlives the call, whatever the context keeps of it. The check is an EXPECT because a function
// returning a value cannot use ASSERT.
context::AppContext built_context() {
    static const std::vector<context::EmbeddedAsset> no_assets;
    auto built = context::build_app_context(context::FrontendAssets({no_assets, {}}));
    EXPECT_TRUE(built.has_value());
    return std::move(*built);
}

TEST(UpdaterSettings, ComeFromTheContextsUpdaterObject) {
    const context::AppContext app = built_context();
    // A reference into `app`, which therefore has to stay alive and unchanged through the
    // comparisons.
    const nlohmann::json& updater = app.configuration.plugins.at("updater");
    const UpdaterSettings settings = UpdaterSettings::configured(app);
    // The first entry of the `endpoints` list is the one used.
    EXPECT_EQ(settings.endpoint, updater["endpoints"][0].get<std::string>());
    EXPECT_TRUE(settings.endpoint.ends_with("/updates/linux-cuda/latest.json"));
    EXPECT_EQ(settings.pubkey, updater["pubkey"].get<std::string>());
}

TEST(UpdaterSettings, WithoutAUsableObjectNoEndpointIsConfigured) {
    const std::vector<std::function<void(context::PluginSettings&)>> breakages = {
        [](auto& plugins) { plugins.erase("updater"); },
        [](auto& plugins) {
            // The object exists, but its list has no first entry to take.
            plugins["updater"] = {{"endpoints", nlohmann::json::array()}, {"pubkey", ""}};
        },
        [](auto& plugins) {
            // Here `endpoints` is a string where a list is expected.
            plugins["updater"] = {{"endpoints", "https://x/"}, {"pubkey", ""}};
        },
        [](auto& plugins) {
            // An endpoint alone is not enough: without `pubkey` it is not taken over either.
            plugins["updater"] = {{"endpoints", {"https://x/"}}};
        },
    };
    for (std::size_t i = 0; i < breakages.size(); ++i) {
        // A fresh context for each case, so that one breakage does not carry over into the next.
        // The result must be settings without an endpoint, not an exception.
        context::AppContext app = built_context();
        breakages[i](app.configuration.plugins);
        EXPECT_EQ(UpdaterSettings::configured(app).endpoint, "") << "case " << i;
    }
}

}  // namespace
}  // namespace tolvane::shell
