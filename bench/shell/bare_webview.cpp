// The peer of the desktop shell in its benchmark: GTK and WebKitGTK only, a
// custom scheme serving the built interface from disk and a script message
// handler with reply that echoes. Driven by WebKitWebDriver like the real
// program, so both pay the same harness costs.
//   bench_shell_bare_webview <dist folder> [--automation]

#include <string>
#include <string_view>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "echo_handler.hpp"

namespace {

// The state the callbacks share. It lives on main's stack and is passed to them by address, which
// holds because they run inside gtk_main. The two pointers are borrowed: GTK owns the window, and
// the window holds the view.
struct Program {
    std::string dist;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
};

// Matches the end of the path, case included, so "/app.JS" falls through to the generic binary
// type.
const char* content_type_of(std::string_view path) {
    const auto ends_with = [&](std::string_view suffix) { return path.ends_with(suffix); };
    if (ends_with(".html")) return "text/html";
    if (ends_with(".js")) return "text/javascript";
    if (ends_with(".css")) return "text/css";
    if (ends_with(".svg")) return "image/svg+xml";
    if (ends_with(".png")) return "image/png";
    if (ends_with(".json")) return "application/json";
    return "application/octet-stream";
}

// Answers one request of the custom scheme with a file from the dist folder, or with the index
// page when the path names no regular file there.
void serve(WebKitURISchemeRequest* request, gpointer data) {
    const auto* program = static_cast<Program*>(data);
    std::string path = webkit_uri_scheme_request_get_path(request);
    // Two dots in a row anywhere in the path lead to the index page, so "/a..b.js" does too, even
    // if such a file exists.
    if (path.empty() || path == "/" || path.find("..") != std::string::npos) path = "/index.html";
    std::string file = program->dist + path;
    if (!g_file_test(file.c_str(), G_FILE_TEST_IS_REGULAR)) {
        // The path is replaced along with the file because the content type is taken from it
        // later; otherwise a missing "/x.png" would send HTML labelled as a PNG.
        path = "/index.html";
        file = program->dist + path;
    }
    gchar* contents = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    // On failure no contents were allocated, so the error is the one thing to free, after the
    // request has been finished with it.
    if (!g_file_get_contents(file.c_str(), &contents, &length, &error)) {
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // The stream takes over the buffer and frees it with g_free, so it must not be freed here as
    // well.
    GInputStream* stream =
        g_memory_input_stream_new_from_data(contents, static_cast<gssize>(length), g_free);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(length));
    webkit_uri_scheme_response_set_content_type(response, content_type_of(path));
    webkit_uri_scheme_request_finish_with_response(request, response);
    // Drops this function's own references; the request and the response hold theirs for as long
    // as WebKit still reads.
    g_object_unref(response);
    g_object_unref(stream);
}

// Hands the driver the view main already made instead of a new one, so the session drives the page
// that is on screen.
WebKitWebView* create_web_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<Program*>(data)->view;
}

// Runs when a driver opens a session: it names the program to the driver and connects the handler
// through which the session gets its view.
void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "bare-webview");
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(create_web_view), data);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        g_printerr("usage: %s <dist folder> [--automation]\n", argv[0]);
        return 2;
    }
    Program program{.dist = argv[1]};
    // Read before gtk_init, which may take options of its own out of argv. The flag counts as the
    // second argument and nowhere else.
    const bool automation = argc > 2 && std::string_view(argv[2]) == "--automation";
    gtk_init(&argc, &argv);

    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(context, "bare", serve, &program, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");
    if (automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(automation_started), &program);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Connected before the handler is registered, so no message can arrive without a listener. The
    // "bench" after the two colons must equal the name registered below.
    g_signal_connect(content, "script-message-with-reply-received::bench",
                     G_CALLBACK(tolvane::bench::echo_message), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "bench",
                                                                           nullptr);

    // These are construct-only properties, so they have to be given at creation and cannot be set
    // on a finished view.
    program.view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                     "is-controlled-by-automation", automation, nullptr));
    program.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(program.window), 1280, 800);
    gtk_container_add(GTK_CONTAINER(program.window), GTK_WIDGET(program.view));
    // Closing the window ends gtk_main, and main goes on to its clean-up.
    g_signal_connect(program.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(program.view, "bare://localhost/index.html");
    gtk_widget_show_all(program.window);
    gtk_main();
    g_object_unref(content);
    g_object_unref(context);
    return 0;
}
