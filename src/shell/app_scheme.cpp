/*
 * Connects WebKit's custom-scheme callback to the asset resolver. Registration passes the
 * application context as the callback's untyped data; the callback casts it back, resolves the
 * path and finishes the request on one of two ways, a not-found error or a 200 response built from
 * memory.
 */
#include "shell/app_scheme.hpp"

#include <string>

#include "context/app_context.hpp"
#include "context/asset_resolver.hpp"
#include "infra/log.hpp"
#include "shell/app_origin.hpp"
#include "shell/glib_handles.hpp"

namespace tolvane::shell {
namespace {

void serve(WebKitURISchemeRequest* request, gpointer data) {
    const auto& app = *static_cast<const context::AppContext*>(data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    std::optional<context::ResolvedAsset> asset = context::resolve_asset(
        *app.assets, app.configuration.security, path != nullptr ? path : "");
    if (!asset) {
        GErrorPtr error(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found: %s",
                                    path != nullptr ? path : ""));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    const auto length = static_cast<gint64>(asset->body.size());
    // g_bytes_new copies the body, which matters because WebKit reads the stream after this
    // function has returned and `asset` is gone.
    GBytesPtr bytes(g_bytes_new(asset->body.data(), asset->body.size()));
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), asset->content_type.c_str());
    // Without a policy from the resolver the response goes out with no extra headers.
    if (asset->content_security_policy) {
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Content-Security-Policy",
                                    asset->content_security_policy->c_str());
        webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes them
    }
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_app_scheme(WebKitWebContext* web_context, const context::AppContext& app) {
    // A string_view need not end in a NUL, which the C functions require.
    const std::string scheme(APP_SCHEME);
    // The cast drops const just to fit gpointer; serve reads through a const reference again. With
    // no destroy function, ownership stays with the caller.
    webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), serve,
                                           const_cast<context::AppContext*>(&app), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace tolvane::shell
