#pragma once
// The bare web view's script message handler: it answers each message with
// the message itself, so a call costs only what WebKit takes to carry it.
// Shared by the bare program and the benchmarks that set the application's
// channel beside it.

#include <webkit2/webkit2.h>

namespace tolvane::bench {

inline gboolean echo_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer) {
    webkit_script_message_reply_return_value(reply, message);
    return TRUE;
}

}  // namespace tolvane::bench
