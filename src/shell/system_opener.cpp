/*
 * Passes the URL to GIO without a launch context and turns a failure into text for the log and the
 * caller.
 */
#include "shell/system_opener.hpp"

#include <gio/gio.h>

#include "infra/log.hpp"
#include "shell/glib_handles.hpp"

namespace tolvane::shell {

TextResult<void> open_with_system(const std::string& url) {
    GError* raw_error = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw_error)) return {};
    // GIO leaves the error for its caller to free.
    GErrorPtr error(raw_error);
    std::string message = error ? error->message : "no handler";
    log::warn("shell", "could not open {}: {}", url, message);
    return std::unexpected(message);
}

}  // namespace tolvane::shell
