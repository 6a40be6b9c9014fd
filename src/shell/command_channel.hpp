#pragma once
// The command channel of one webview: receives the interface's invoke()
// messages, accepts them only while the webview shows the application's
// origin, gates facility commands through the access table, hands
// application commands to the CommandHandler, and answers each call exactly
// once. It also delivers events to the webview's listeners. Shell-internal.
//
// Threads: main thread; answers and events may start on any thread and are
// marshalled here through the main-thread dispatcher. A long message and a
// long answer travel in pieces (shell/message_pieces.hpp), each its own turn
// of the main loop, so the window's thread is never held for the whole of
// one. The main thread takes
// the message's text out of its JavaScript value and names its command by the
// head; the message is read where the command runs (shell/command_handler.hpp),
// and an answer's envelope is made on the thread that answers, so a large
// message or answer costs the main thread only its handing over. An answer given on the
// main thread while its call is being received goes to the page on the spot
// when nothing posted to the main thread waits to run, which it would
// overtake; every other answer is posted. Work posted for a channel that has
// gone (its window closed) does nothing.

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json_fwd.hpp>

#include "context/access_table.hpp"
#include "shell/command_handler.hpp"
#include "shell/glib_handles.hpp"
#include "shell/glib_main_thread_dispatcher.hpp"
#include "shell/message_pieces.hpp"
#include "shell/signal_connection.hpp"

namespace tolvane::shell {

class CommandChannel;
class ReplyOnce;

// Runs an allowed facility command and answers it through `reply`, now or
// later from any thread; false when it is not available here (`reply` unused).
using FacilityRunner = std::function<bool(CommandChannel& channel, std::string_view command,
                                          const nlohmann::json& args, ReplyCallback reply)>;

class CommandChannel : public std::enable_shared_from_this<CommandChannel> {
public:
    static std::shared_ptr<CommandChannel> attach(
        WebKitUserContentManager* content_manager, WebKitWebView* view, std::string window_label,
        const context::AccessTable& access, std::shared_ptr<GlibMainThreadDispatcher> dispatcher,
        CommandHandler* commands, FacilityRunner facilities);
    ~CommandChannel();
    CommandChannel(const CommandChannel&) = delete;
    CommandChannel& operator=(const CommandChannel&) = delete;

    const std::string& window_label() const { return m_window_label; }

    // Event listeners the page registered (plugin:event|listen / unlisten).
    void add_listener(const std::string& event, std::int64_t handler);
    void remove_listener(const std::string& event, std::int64_t handler);
    bool has_listener(std::string_view event) const { return m_listeners.contains(event); }
    // Main thread: runs the page's listeners of `event`; nothing when none listen.
    void deliver_event(std::string_view event, std::string_view payload_json);

private:
    CommandChannel(WebKitUserContentManager* content_manager, WebKitWebView* view,
                   std::string window_label, const context::AccessTable& access,
                   std::shared_ptr<GlibMainThreadDispatcher> dispatcher, CommandHandler* commands,
                   FacilityRunner facilities);
    void connect();
    void receive(JSCValue* message_value, WebKitScriptMessageReply* reply);
    // A piece of a long message or the page's ask for a long answer's next
    // piece (shell/message_pieces.hpp), answered at once; a message's last
    // piece goes on as its whole call.
    void receive_piece(JSCValue* piece, WebKitScriptMessageReply* reply);
    void receive_call(std::string message, PassageGate::Passage place, JSCContext* context,
                      WebKitScriptMessageReply* reply);
    // The passage of a call that begins to arrive (CommandHandler::call_arriving).
    PassageGate::Passage call_arriving();
    // Why a message is refused where the page is not the application's; nullopt where it is.
    std::optional<std::string> page_refusal() const;
    // Answers through `answer`: a facility command with the parsed arguments,
    // an application command with the arguments as they came.
    void run_facility(std::string_view command, const nlohmann::json& args,
                      const std::shared_ptr<ReplyOnce>& answer);
    void run_application(std::string_view command, CallArguments arguments,
                         const std::shared_ptr<ReplyOnce>& answer);
    // Hands the answer's envelope to the page, in the form its call came in;
    // a long one goes in pieces, the first now.
    void finish(std::uint64_t call, std::string text);

    static gboolean handle_message(WebKitUserContentManager* manager, JSCValue* message,
                                   WebKitScriptMessageReply* reply, gpointer self);
    static void handle_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

    struct PendingCall {
        GObjectPtr<JSCContext> context;
        ScriptMessageReplyPtr reply;
    };

    GObjectPtr<WebKitUserContentManager> m_content_manager;
    WebKitWebView* m_view;  // owned by its window, which owns this channel
    std::string m_window_label;
    const context::AccessTable& m_access;  // the application context's, which outlives windows
    // Shared with every pending answer, so an answer that outlives the
    // application finds a closed dispatcher instead of a dangling one.
    std::shared_ptr<GlibMainThreadDispatcher> m_dispatcher;
    CommandHandler* m_commands;
    FacilityRunner m_facilities;
    std::thread::id m_main_thread = std::this_thread::get_id();
    std::uint64_t m_next_call = 1;
    std::uint64_t m_receiving = 0;  // the call receive() is handling, 0 outside it
    std::map<std::uint64_t, PendingCall> m_pending;
    // A long message coming in, with its call's place held since its first piece.
    struct Arriving {
        std::string text;
        PassageGate::Passage place;
    };
    // The long messages coming in, by the page's number, and the long answers going out.
    std::map<std::uint64_t, Arriving> m_arriving;
    OutgoingAnswers m_outgoing;
    std::map<std::string, std::set<std::int64_t>, std::less<>> m_listeners;
    SignalConnection m_message_connection;
    SignalConnection m_load_connection;
};

}  // namespace tolvane::shell
