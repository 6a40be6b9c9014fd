/*
 * Checks the requested paths, then passes one heap-allocated request along a chain of asynchronous
 * GLib calls: session bus, file manager, answer. A failure at either step falls back to opening
 * the parent folders. Whichever branch ends the chain sends the reply, and the request is freed
 * there.
 */
#include "shell/reveal_items.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <memory>
#include <system_error>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "infra/log.hpp"
#include "shell/facility_args.hpp"
#include "shell/glib_handles.hpp"
#include "shell/system_opener.hpp"

namespace tolvane::shell {
namespace {

constexpr const char* FILE_MANAGER_NAME = "org.freedesktop.FileManager1";
constexpr const char* FILE_MANAGER_PATH = "/org/freedesktop/FileManager1";

// Owned by one callback at a time: it crosses GLib as a raw pointer, and each callback takes it
// back into a unique_ptr on entry, so every return path frees it.
struct PendingReveal {
    std::vector<std::filesystem::path> items;
    ReplyCallback reply;
};

// The first folder that fails to open ends the loop with its error, though folders opened before
// it stay open. A folder with no URI form is skipped without an error.
void open_folders(PendingReveal& pending) {
    for (const std::filesystem::path& folder : reveal_folders(pending.items)) {
        GCharPtr uri(g_filename_to_uri(folder.c_str(), nullptr, nullptr));
        if (!uri) continue;
        if (auto opened = open_with_system(uri.get()); !opened) {
            pending.reply(std::unexpected(opened.error()));
            return;
        }
    }
    pending.reply(std::string("null"));
}

void answer_show_items(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingReveal> pending(static_cast<PendingReveal*>(data));
    GError* raw_error = nullptr;
    GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error);
    if (answer != nullptr) {
        g_variant_unref(answer);
        // The reply is JSON text, so a success without a value is the word null.
        pending->reply(std::string("null"));
        return;
    }
    GErrorPtr error(raw_error);
    log::info("shell", "no file manager answered ({}); opening the folders instead",
              error ? error->message : "no answer");
    open_folders(*pending);
}

void ask_file_manager(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingReveal> pending(static_cast<PendingReveal*>(data));
    GError* raw_error = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, &raw_error));
    if (!bus) {
        GErrorPtr error(raw_error);
        log::info("shell", "no session bus ({}); opening the folders instead",
                  error ? error->message : "no answer");
        open_folders(*pending);
        return;
    }
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    for (const std::filesystem::path& item : pending->items) {
        GCharPtr uri(g_filename_to_uri(item.c_str(), nullptr, nullptr));
        // An item that cannot be written as a URI is left out, and the others are still shown.
        if (uri) g_variant_builder_add(&uris, "s", uri.get());
    }
    // The arguments are an array of URIs and an empty startup id; g_variant_new takes over the
    // builder's contents. The timeout of -1 is GDBus's default, and running into it counts as a
    // failure, which leads to the folders. release() hands the request to answer_show_items, which
    // must be the one to free it.
    g_dbus_connection_call(bus.get(), FILE_MANAGER_NAME, FILE_MANAGER_PATH, FILE_MANAGER_NAME,
                           "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, answer_show_items,
                           pending.release());
}

}  // namespace

// One bad path refuses the whole list, so nothing is shown for a partly valid request. A path
// whose existence cannot be determined, for example for lack of permission, is reported as not
// existing.
TextResult<std::vector<std::filesystem::path>> check_reveal_paths(
    const std::vector<std::string>& paths) {
    if (paths.empty()) return std::unexpected(std::string("no path to reveal"));
    std::vector<std::filesystem::path> items;
    for (const std::string& text : paths) {
        const std::filesystem::path path(text);
        if (!path.is_absolute())
            return std::unexpected(fmt::format("path {} is not absolute", text));
        std::error_code error;
        // A NUL byte would cut the name short for the system calls: such a path names nothing.
        if (text.find('\0') != std::string::npos || !std::filesystem::exists(path, error)) {
            return std::unexpected(fmt::format("path {} does not exist", text));
        }
        // Normalising works on the text alone: "/a/b/../c" becomes "/a/c", so the parent taken
        // later is "/a" and not "/a/b/..".
        items.push_back(path.lexically_normal());
    }
    return items;
}

// "/d/x", "/e/y" and "/d/z" give "/d" and "/e". The linear search keeps the order of first
// mention.
std::vector<std::filesystem::path> reveal_folders(const std::vector<std::filesystem::path>& items) {
    std::vector<std::filesystem::path> folders;
    for (const std::filesystem::path& item : items) {
        std::filesystem::path folder = item.parent_path();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(std::move(folder));
        }
    }
    return folders;
}

// Bad arguments are answered before this returns; otherwise the reply moves into the request and
// comes from a later callback.
void reveal_items_in_dir(const nlohmann::json& args, ReplyCallback reply) {
    auto decoded = decode_facility_args<RevealItemsArgs>("reveal_item_in_dir", args);
    if (!decoded) {
        reply(std::unexpected(decoded.error()));
        return;
    }
    auto items = check_reveal_paths(decoded->paths);
    if (!items) {
        reply(std::unexpected(items.error()));
        return;
    }
    // Connecting to the bus may take a moment: it never holds up the main thread.
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, ask_file_manager,
              new PendingReveal{std::move(*items), std::move(reply)});
}

}  // namespace tolvane::shell
