/*
 * Answers reads and writes of the desktop clipboard through one reply callback. A write is
 * answered before the command returns; a read moves the callback to the heap, and it travels
 * through GTK as user data to `answer_text`.
 */
#include "shell/clipboard_facility.hpp"

#include <gtk/gtk.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "shell/facility_args.hpp"

namespace tolvane::shell {
namespace {

GtkClipboard* desktop_clipboard() {
    return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

void answer_text(GtkClipboard*, const gchar* text, gpointer data) {
    // Takes back ownership of the callback allocated for the request, so both the error and the
    // text path free it.
    std::unique_ptr<ReplyCallback> reply(static_cast<ReplyCallback*>(data));
    if (text == nullptr) {
        (*reply)(std::unexpected(std::string(NO_CLIPBOARD_TEXT)));
        return;
    }
    // GTK hands over UTF-8; anything it could not convert is replaced, not refused.
    (*reply)(nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace

bool clipboard_command(std::string_view name, const nlohmann::json& args, ReplyCallback& reply) {
    if (name == "read_text") {
        gtk_clipboard_request_text(desktop_clipboard(), answer_text,
                                   new ReplyCallback(std::move(reply)));
        return true;
    }
    if (name == "write_text") {
        auto decoded = decode_facility_args<WriteTextArgs>("write_text", args);
        if (!decoded) {
            reply(std::unexpected(decoded.error()));
            // True even for bad arguments: the name was recognised and the reply already used.
            return true;
        }
        gtk_clipboard_set_text(desktop_clipboard(), decoded->text.data(),
                               static_cast<gint>(decoded->text.size()));
        // The reply is JSON text, so this is the value null, not a string.
        reply(std::string("null"));
        return true;
    }
    return false;
}

}  // namespace tolvane::shell
