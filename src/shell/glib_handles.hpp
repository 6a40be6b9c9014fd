#pragma once
// Ownership of GLib, GObject and WebKit handles: every handle the shell keeps
// is one of these aliases, so nothing is unreferenced twice or leaked on an
// early return. Only the shell's own sources include this header.

#include <glib-object.h>
#include <glib.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace tolvane::shell {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};
struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GBytesUnref {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
// Two WebKit types are boxed, not GObjects: they count their own references.
struct ScriptMessageReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const {
        webkit_script_message_reply_unref(reply);
    }
};
struct UserScriptUnref {
    void operator()(WebKitUserScript* script) const { webkit_user_script_unref(script); }
};

// A strong reference to a GObject of type T.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;
using ScriptMessageReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ScriptMessageReplyUnref>;
using UserScriptPtr = std::unique_ptr<WebKitUserScript, UserScriptUnref>;

// Takes an extra reference on an object owned elsewhere.
template <class T>
GObjectPtr<T> add_ref(T* object) {
    return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}
// The same for a reply that WebKit lends to a signal handler.
inline ScriptMessageReplyPtr add_ref(WebKitScriptMessageReply* reply) {
    return ScriptMessageReplyPtr(webkit_script_message_reply_ref(reply));
}

}  // namespace tolvane::shell
