#pragma once
// The application context: the fixed, compiled-in description of the
// application that the shell reads once at start-up and owns from then on.
// Nothing in it is read from disk and nothing changes after it is built.
//
// Errors: build_app_context fails with InvalidInput only when the
// compiled-in development URL or version does not parse.
// Threads: built once on the start-up's context thread; read-only, any
// thread, afterwards.

#include <memory>

#include "context/access_table.hpp"
#include "context/app_configuration.hpp"
#include "context/frontend_assets.hpp"
#include "context/package_description.hpp"
#include "context/window_icon.hpp"

namespace tolvane::context {

struct AppContext {
    AppConfiguration configuration;
    PackageDescription package;
    RgbaImage default_window_icon;
    std::unique_ptr<const FrontendAssets> assets;
    AccessTable access_table;

    // The one window of the configuration.
    const MainWindowSettings& main_window() const { return configuration.windows.front(); }
};

// `descriptor` is copied into the context, which owns the copy.
Result<AppContext> build_app_context(const FrontendAssets& descriptor);

}  // namespace tolvane::context
