#include "shell/command_channel.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "infra/json/codec.hpp"
#include "infra/log.hpp"
#include "shell/app_origin.hpp"
#include "shell/ipc_message.hpp"
#include "shell/ipc_shim.hpp"
#include "shell/message_pieces.hpp"
#include "shell/page_log_line.hpp"
#include "shell/reply_once.hpp"

namespace tolvane::shell {
namespace {

// The log target of the lines the page writes.
constexpr std::string_view PAGE_LOG_TARGET = "page";

// Error texts need not be valid UTF-8; the page gets them with replacement characters.
constexpr auto LOSSY = nlohmann::json::error_handler_t::replace;

std::string not_found_message(std::string_view command) {
    return fmt::format("command {} not found", command);
}

// The text the shim reads: {"ok": <result>}, {"err": "<message>"} or, for an
// error with a kind, {"err": "<message>", "kind": "<kind>"}, and the record of
// a refusal, an unavailable work or a cause ("record") beside them. Made on
// the thread that answers, since a result may be large.
std::string envelope(CommandReply outcome) {
    if (!outcome) {
        const Rejection& error = outcome.error();
        nlohmann::json rejection{{"err", error.message}};
        if (error.kind) rejection["kind"] = error_kind_name(*error.kind);
        if (error.record) {
            rejection["record"] = nlohmann::json::parse(*error.record, nullptr, false);
        }
        return rejection.dump(-1, ' ', false, LOSSY);
    }
    if (!json::is_json(*outcome)) {
        return nlohmann::json{{"err", "the command answered with malformed JSON"}}.dump();
    }
    std::string text = std::move(*outcome);
    text.insert(0, R"({"ok":)");
    text.push_back('}');
    return text;
}

// Appends a text value, as UTF-8, to `text`. Taken as bytes, which spares the
// copy and the length count that a C string would cost a large message.
void append_text(JSCValue* value, std::string& text) {
    const GBytesPtr bytes(jsc_value_to_string_as_bytes(value));
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    text.append(data, size);
}

std::string message_text(JSCValue* message) {
    std::string text;
    append_text(message, text);
    return text;
}

// A text value made of `text`, handed over as bytes, which the string is made
// from without a length count.
GObjectPtr<JSCValue> text_value(JSCContext* context, std::string text) {
    auto* held = new std::string(std::move(text));
    const GBytesPtr bytes(g_bytes_new_with_free_func(
        held->data(), held->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
        held));
    return GObjectPtr<JSCValue>(jsc_value_new_string_from_bytes(context, bytes.get()));
}

// A piece of a long answer, as the page takes it: {piece, more, answer}.
GObjectPtr<JSCValue> piece_value(JSCContext* context, AnswerPiece piece) {
    GObjectPtr<JSCValue> value(jsc_value_new_object(context, nullptr, nullptr));
    const GObjectPtr<JSCValue> text = text_value(context, std::move(piece.text));
    const GObjectPtr<JSCValue> more(jsc_value_new_boolean(context, piece.more));
    const GObjectPtr<JSCValue> answer(
        jsc_value_new_number(context, static_cast<double>(piece.answer)));
    jsc_value_object_set_property(value.get(), "piece", text.get());
    jsc_value_object_set_property(value.get(), "more", more.get());
    jsc_value_object_set_property(value.get(), "answer", answer.get());
    return value;
}

// An object's property that is a whole number from 1 up to 2^53, as the page
// counts; nullopt when it is missing or anything else.
std::optional<std::uint64_t> counter_property(JSCValue* object, const char* name) {
    const GObjectPtr<JSCValue> value(jsc_value_object_get_property(object, name));
    if (!jsc_value_is_number(value.get())) return std::nullopt;
    const double number = jsc_value_to_double(value.get());
    constexpr double LARGEST_EXACT = 9007199254740992.0;
    if (!(number >= 1 && number <= LARGEST_EXACT) ||
        number != static_cast<double>(static_cast<std::uint64_t>(number)))
        return std::nullopt;
    return static_cast<std::uint64_t>(number);
}

// Runs `body`, which answers the call; an exception it lets out answers it
// with the exception's text.
template <class Body>
void answer_guarded(std::string_view command, ReplyOnce& answer, Body&& body) {
    try {
        body();
    } catch (const std::exception& error) {
        log::error("shell", "command {} failed: {}", command, error.what());
        answer.answer(std::unexpected(std::string(error.what())));
    } catch (...) {
        log::error("shell", "command {} failed", command);
        answer.answer(std::unexpected(fmt::format("command {} failed", command)));
    }
}

}  // namespace

std::shared_ptr<CommandChannel> CommandChannel::attach(
    WebKitUserContentManager* content_manager, WebKitWebView* view, std::string window_label,
    const context::AccessTable& access, std::shared_ptr<GlibMainThreadDispatcher> dispatcher,
    CommandHandler* commands, FacilityRunner facilities) {
    std::shared_ptr<CommandChannel> channel(
        new CommandChannel(content_manager, view, std::move(window_label), access,
                           std::move(dispatcher), commands, std::move(facilities)));
    channel->connect();
    return channel;
}

CommandChannel::CommandChannel(WebKitUserContentManager* content_manager, WebKitWebView* view,
                               std::string window_label, const context::AccessTable& access,
                               std::shared_ptr<GlibMainThreadDispatcher> dispatcher,
                               CommandHandler* commands, FacilityRunner facilities)
    : m_content_manager(add_ref(content_manager)),
      m_view(view),
      m_window_label(std::move(window_label)),
      m_access(access),
      m_dispatcher(std::move(dispatcher)),
      m_commands(commands),
      m_facilities(std::move(facilities)) {}

void CommandChannel::connect() {
    const std::string handler(IPC_HANDLER_NAME);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        m_content_manager.get(), handler.c_str(), nullptr);
    const std::string source(ipc_shim_source());
    const UserScriptPtr shim(
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(m_content_manager.get(), shim.get());
    const std::string signal = "script-message-with-reply-received::" + handler;
    m_message_connection =
        SignalConnection(m_content_manager.get(), signal.c_str(), G_CALLBACK(handle_message), this);
    m_load_connection =
        SignalConnection(m_view, "load-changed", G_CALLBACK(handle_load_changed), this);
}

CommandChannel::~CommandChannel() {
    m_message_connection.disconnect();
    m_load_connection.disconnect();
    // The unanswered replies go while their handler is still registered.
    m_pending.clear();
    const std::string handler(IPC_HANDLER_NAME);
    webkit_user_content_manager_unregister_script_message_handler(m_content_manager.get(),
                                                                  handler.c_str());
}

gboolean CommandChannel::handle_message(WebKitUserContentManager*, JSCValue* message,
                                        WebKitScriptMessageReply* reply, gpointer self) {
    static_cast<CommandChannel*>(self)->receive(message, reply);
    return TRUE;
}

void CommandChannel::handle_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    // A new document starts without listeners; the old page's are gone with it.
    // So do the pieces of its long messages and answers, and the places their calls held.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* channel = static_cast<CommandChannel*>(self);
    channel->m_listeners.clear();
    channel->m_arriving.clear();
    channel->m_outgoing.clear();
}

std::optional<std::string> CommandChannel::page_refusal() const {
    const char* page = webkit_web_view_get_uri(m_view);
    if (page != nullptr && is_app_origin_url(page)) return std::nullopt;
    log::warn("shell", "message from {} refused", page != nullptr ? page : "no page");
    return std::string("messages are accepted only from the application");
}

void CommandChannel::receive(JSCValue* message_value, WebKitScriptMessageReply* reply) {
    if (jsc_value_is_object(message_value)) {
        receive_piece(message_value, reply);
        return;
    }
    receive_call(message_text(message_value), call_arriving(), jsc_value_get_context(message_value),
                 reply);
}

PassageGate::Passage CommandChannel::call_arriving() {
    return m_commands != nullptr ? m_commands->call_arriving() : PassageGate::Passage();
}

void CommandChannel::receive_piece(JSCValue* piece, WebKitScriptMessageReply* reply) {
    JSCContext* context = jsc_value_get_context(piece);
    const auto answer_now = [&](const GObjectPtr<JSCValue>& value) {
        webkit_script_message_reply_return_value(reply, value.get());
    };
    const auto refuse = [&](std::string message) {
        answer_now(text_value(context, envelope(std::unexpected(std::move(message)))));
    };
    if (auto refusal = page_refusal()) {
        refuse(std::move(*refusal));
        return;
    }
    // {answer}: the next piece of a long answer.
    if (jsc_value_object_has_property(piece, "answer")) {
        const auto answer = counter_property(piece, "answer");
        auto next = answer ? m_outgoing.next(*answer) : std::nullopt;
        if (!next) {
            refuse(fmt::format("no answer {} is going out", answer.value_or(0)));
            return;
        }
        answer_now(piece_value(context, std::move(*next)));
        return;
    }
    // {message, piece, more, length}: a piece of a long message; its last one is the call.
    const auto message = counter_property(piece, "message");
    const GObjectPtr<JSCValue> text(jsc_value_object_get_property(piece, "piece"));
    const GObjectPtr<JSCValue> more(jsc_value_object_get_property(piece, "more"));
    if (!message || !jsc_value_is_string(text.get()) || !jsc_value_is_boolean(more.get())) {
        refuse(std::string(MALFORMED_MESSAGE));
        return;
    }
    auto [entry, first] = m_arriving.try_emplace(*message);
    Arriving& arriving = entry->second;
    if (first) {
        // The call's place is held from its first piece on.
        arriving.place = call_arriving();
        // A message's UTF-8 is at least as long as its UTF-16 length, the page's count.
        const GObjectPtr<JSCValue> length(jsc_value_object_get_property(piece, "length"));
        const double units =
            jsc_value_is_number(length.get()) ? jsc_value_to_double(length.get()) : 0;
        if (units > 0)
            arriving.text.reserve(static_cast<std::size_t>(std::min(units, double{1U << 30})));
    }
    append_text(text.get(), arriving.text);
    if (jsc_value_to_boolean(more.get())) {
        answer_now(GObjectPtr<JSCValue>(jsc_value_new_null(context)));
        return;
    }
    Arriving whole = std::move(m_arriving.extract(entry).mapped());
    receive_call(std::move(whole.text), std::move(whole.place), context, reply);
}

void CommandChannel::receive_call(std::string message, PassageGate::Passage place,
                                  JSCContext* context, WebKitScriptMessageReply* reply) {
    const std::uint64_t call = m_next_call++;
    m_pending.emplace(call, PendingCall{add_ref(context), add_ref(reply)});
    // A nested main loop inside a handler may receive another call meanwhile.
    struct Receiving {
        std::uint64_t& slot;
        std::uint64_t outer;
        ~Receiving() { slot = outer; }
    } receiving{m_receiving, std::exchange(m_receiving, call)};

    std::weak_ptr<CommandChannel> weak = weak_from_this();
    auto deliver = [weak, dispatcher = m_dispatcher, call,
                    main_thread = m_main_thread](CommandReply outcome) {
        std::string text = envelope(std::move(outcome));
        if (std::this_thread::get_id() == main_thread) {
            auto channel = weak.lock();
            if (channel && channel->m_receiving == call && dispatcher->is_idle()) {
                channel->finish(call, std::move(text));
                return;
            }
        }
        dispatcher->post([weak, call, text = std::move(text)]() mutable {
            if (auto channel = weak.lock()) channel->finish(call, std::move(text));
        });
    };

    if (auto refusal = page_refusal()) {
        deliver(std::unexpected(std::move(*refusal)));
        return;
    }

    // The shim's usual call is named by its head and read where its command
    // runs; any other message is read here.
    if (const auto name = call_command_name(message);
        name && !context::is_facility_command(*name)) {
        const std::string command(*name);
        run_application(command,
                        CallArguments{std::move(message), &read_call_arguments, std::move(place)},
                        ReplyOnce::for_command(deliver, command));
        return;
    }
    if (auto line = read_page_log_line(message)) {
        log::write(line->level, PAGE_LOG_TARGET, line->text);
        deliver(std::string("null"));
        return;
    }
    auto request = read_ipc_message(message);
    if (!request) {
        deliver(std::unexpected(std::move(request).error()));
        return;
    }
    auto answer = ReplyOnce::for_command(deliver, request->command);
    if (context::is_facility_command(request->command)) {
        run_facility(request->command, request->args, answer);
    } else {
        run_application(request->command,
                        CallArguments{request->args.dump(), nullptr, std::move(place)}, answer);
    }
}

void CommandChannel::run_facility(std::string_view command, const nlohmann::json& args,
                                  const std::shared_ptr<ReplyOnce>& answer) {
    answer_guarded(command, *answer, [&] {
        if (!m_access.is_allowed(command, m_window_label, context::ContentOrigin::Local)) {
            answer->answer(std::unexpected(context::not_allowed_message(command)));
            return;
        }
        const bool available =
            m_facilities && m_facilities(*this, command, args, ReplyOnce::callback(answer));
        if (!available) answer->answer(std::unexpected(not_found_message(command)));
    });
}

void CommandChannel::run_application(std::string_view command, CallArguments arguments,
                                     const std::shared_ptr<ReplyOnce>& answer) {
    answer_guarded(command, *answer, [&] {
        if (m_commands != nullptr &&
            m_commands->handle(command, arguments, ReplyOnce::callback(answer)))
            return;
        // A message refused as a whole is refused so whatever it names.
        if (auto read = arguments.read_in_place(); !read) {
            answer->answer(std::unexpected(std::move(read).error()));
            return;
        }
        answer->answer(std::unexpected(not_found_message(command)));
    });
}

void CommandChannel::finish(std::uint64_t call, std::string text) {
    auto found = m_pending.find(call);
    if (found == m_pending.end()) return;
    PendingCall pending = std::move(found->second);
    m_pending.erase(found);
    const GObjectPtr<JSCValue> value =
        text.size() <= ANSWER_PIECE_BYTES
            ? text_value(pending.context.get(), std::move(text))
            : piece_value(pending.context.get(), m_outgoing.start(std::move(text)));
    webkit_script_message_reply_return_value(pending.reply.get(), value.get());
}

void CommandChannel::add_listener(const std::string& event, std::int64_t handler) {
    m_listeners[event].insert(handler);
}

void CommandChannel::remove_listener(const std::string& event, std::int64_t handler) {
    auto found = m_listeners.find(event);
    if (found == m_listeners.end()) return;
    found->second.erase(handler);
    if (found->second.empty()) m_listeners.erase(found);
}

void CommandChannel::deliver_event(std::string_view event, std::string_view payload_json) {
    if (!m_listeners.contains(event)) return;
    if (!nlohmann::json::accept(payload_json)) {
        log::error("shell", "event {} dropped: its payload is not JSON", event);
        return;
    }
    const std::string script =
        fmt::format("window.__TOLVANE_IPC__.dispatch({}, {});",
                    nlohmann::json(event).dump(-1, ' ', false, LOSSY), payload_json);
    webkit_web_view_evaluate_javascript(m_view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

}  // namespace tolvane::shell
