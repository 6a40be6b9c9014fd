#pragma once
// Serves the application's origin from the embedded files: registers the
// scheme on a web context as secure and CORS-enabled and answers each
// request with the resolved file, its content type and, for HTML documents,
// the security-policy header. Shell-internal. Threads: main thread.

#include <webkit2/webkit2.h>

namespace tolvane::context {
struct AppContext;
}

namespace tolvane::shell {

// Serves `app`'s assets under its security policy; `app` must outlive the web context.
void register_app_scheme(WebKitWebContext* web_context, const context::AppContext& app);

}  // namespace tolvane::shell
