#pragma once
// Serves the application's origin from the embedded files: registers the
// scheme on a web context as secure and CORS-enabled and answers each
// request with the resolved file, its content type and, for HTML documents,
// the security-policy header. Shell-internal. Threads: main thread.

#include <webkit2/webkit2.h>

#include "shell/frontend_assets.hpp"

namespace tolvane::shell {

// `assets` must outlive the context.
void register_app_scheme(WebKitWebContext* context, const FrontendAssets& assets);

}  // namespace tolvane::shell
