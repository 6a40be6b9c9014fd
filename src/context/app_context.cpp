/*
 * Assembles the whole application context from the settings functions, passing on the first error
 * met.
 */
#include "context/app_context.hpp"

#include "context/app_info.hpp"
#include "infra/paths.hpp"

namespace tolvane::context {

Result<AppContext> build_app_context(const FrontendAssets& descriptor) {
    AppConfiguration configuration{
        .product_name = std::string(PRODUCT_NAME),
        .version = std::string(PRODUCT_VERSION),
        .identifier = std::string(paths::APP_IDENTIFIER),
        .windows = {main_window_settings()},
        .security = security_policy(),
        .build = {},
        .bundle = bundle_settings(),
        .plugins = plugin_settings(),
    };
    // The build settings start empty above and are filled here because they can fail, unlike the
    // other parts of the configuration. Both fallible steps come before the context is put
    // together, so no partial context is returned.
    configuration.build = TRY(build_settings());
    PackageDescription package = TRY(package_description());
    return AppContext{
        .configuration = std::move(configuration),
        .package = std::move(package),
        .default_window_icon = default_window_icon(),
        .assets = std::make_unique<const FrontendAssets>(descriptor),
        .access_table = AccessTable::main_window(),
    };
}

}  // namespace tolvane::context
